// Every command the client receives, with the signal and arguments it
// gives; every sender, with the message it writes; the list records
// carried both ways. Runs against the fake central manager.
#include <QtTest>

#include <functional>
#include <memory>

#include "FakeManager.h"
#include "ManagerLink.h"
#include "ManagerLists.h"
#include "MessageConstructor.h"
#include "TestSupport.h"

using TestSupport::describe;
using TestSupport::SignalLog;

namespace {

// Drives one connected ManagerLink from both ends. Incoming messages go through deliver(), which
// has the fake manager send a text and returns the signals the client emitted for it; outgoing
// ones come from senderCases(), and what the fake manager received is compared as a one-line
// description. initTestCase() makes the connection once and the tests share it, so init() empties
// the signal log and the received messages before each test and row. A message that is refused
// must therefore leave the connection usable for the tests that follow.
constexpr quint32 ClientID = 7;
// Text of the status message that marks the end of a delivery. deliver() strips matching entries
// from its result, so no test message may use this text itself.
const QString Sentinel = QStringLiteral("--sentinel--");

// One call of a sender and the message it must write. The expected text reads
// sender/target/request/command, followed by the body fields in order: 7/9/4/61|Success=True is
// client 7 answering target 9 on request 4 with command 61.
struct SenderCase
{
    const char *name;
    // Takes the client as an argument so that the same case runs on the connected client and on
    // one without a connection. The result tells whether the message was sent.
    std::function<bool(ManagerLink &)> send;
    const char *expected;
};

// The list is built on the first call and then kept, so the index stored by senders_data() still
// means the same case in senders().
const QList<SenderCase> &senderCases()
{
    // An event ID of 0 is replaced by the client's own ID in the trigger, off and intensity
    // events: TriggerEvent with 0 writes EventID=7. ListEvents keeps its 0. Asking for the
    // intensity has no command of its own but goes out as a relative change of 0, command 62.
    // Rates are written with six significant digits, so a third becomes 0.333333 and 1e-5 becomes
    // 1e-05.
    static const QList<SenderCase> cases = {
        {"SetProcessName", [](ManagerLink &m) { return m.sendSetProcessNameMessage(9, QStringLiteral("n")); },
         "7/9/0/10|Name=n"},
        {"SetProcessNameReply", [](ManagerLink &m) { return m.sendSetProcessNameReplyMessage(QStringLiteral("n")); },
         "7/0/0/11|Name=n"},
        {"ServerShutdown", [](ManagerLink &m) { return m.sendServerShutdownMessage(); }, "7/0/0/12"},
        {"GetVersion", [](ManagerLink &m) { return m.sendGetVersionMessage(0, 1); }, "7/0/1/13"},
        {"GetVersionReply", [](ManagerLink &m) { return m.sendGetVersionReplyMessage(9, 4, QStringLiteral("v")); },
         "7/9/4/14|Version=v"},
        {"GetPause", [](ManagerLink &m) { return m.sendGetPauseMessage(); }, "7/0/0/16"},
        {"TriggerEvent", [](ManagerLink &m) { return m.sendTriggerEventMessage(5, 2, 9); },
         "7/0/5/50|Trigger=2|EventID=9"},
        {"TriggerEvent own id", [](ManagerLink &m) { return m.sendTriggerEventMessage(5, 2, 0); },
         "7/0/5/50|Trigger=2|EventID=7"},
        {"OffEvent own id", [](ManagerLink &m) { return m.sendOffEventMessage(0); }, "7/0/0/52|EventID=7"},
        {"OffEvent", [](ManagerLink &m) { return m.sendOffEventMessage(12); }, "7/0/0/52|EventID=12"},
        {"RelativeIntensityEvent", [](ManagerLink &m) { return m.sendRelativeIntensityEventMessage(3, -4, 0); },
         "7/0/3/54|Change=-4|EventID=7"},
        {"AbsoluteIntensityEvent", [](ManagerLink &m) { return m.sendAbsoluteIntensityEventMessage(3, 60, 8); },
         "7/0/3/55|Intensity=60|EventID=8"},
        {"ListEvents id 0 kept", [](ManagerLink &m) { return m.sendListEventsMessage(3, 0, 4); },
         "7/0/3/57|ID=0|Trigger=4"},
        {"PlaybackOff", [](ManagerLink &m) { return m.sendPlaybackOffMessage(9, 4, CrossFade, 30); },
         "7/9/4/60|TransitionType=CrossFade|TransitionTime=30"},
        {"PlaybackOffReply", [](ManagerLink &m) { return m.sendPlaybackOffReplyMessage(9, 4, true); },
         "7/9/4/61|Success=True"},
        {"PlaybackRelativeIntensity", [](ManagerLink &m) { return m.sendPlaybackRelativeIntensityMessage(9, 4, -2); },
         "7/9/4/62|Change=-2"},
        {"PlaybackGetIntensity", [](ManagerLink &m) { return m.sendPlaybackGetIntensityMessage(0, 1); },
         "7/0/1/62|Change=0"},
        {"PlaybackAbsoluteIntensity", [](ManagerLink &m) { return m.sendPlaybackAbsoluteIntensityMessage(9, 4, 5); },
         "7/9/4/63|Intensity=5"},
        {"PlaybackIntensityReply", [](ManagerLink &m) { return m.sendPlaybackIntensityReplyMessage(9, 4, 6); },
         "7/9/4/64|Intensity=6"},
        {"PlaybackPlayShow",
         [](ManagerLink &m) {
             // Here the first string is written as Show and the second as Name. The load-map and
             // load-show senders below take them the other way round: their first string becomes
             // Name and the second Map or Show.
             return m.sendPlaybackPlayShowMessage(0, 1, QStringLiteral("A"), QStringLiteral("B"), FadeToBlack, 2);
         },
         "7/0/1/65|Show=A|Name=B|TransitionType=FadeToBlack|TransitionTime=2"},
        {"PlaybackPlayShowReply",
         [](ManagerLink &m) { return m.sendPlaybackPlayShowReplyMessage(9, 4, QStringLiteral("S"), true); },
         "7/9/4/66|Success=True|Show=S"},
        {"PlaybackLoadMap",
         [](ManagerLink &m) { return m.sendPlaybackLoadMapMessage(0, 1, QStringLiteral("A"), QStringLiteral("B")); },
         "7/0/1/67|Map=B|Name=A"},
        {"PlaybackLoadMapReply",
         [](ManagerLink &m) { return m.sendPlaybackLoadMapReplyMessage(9, 4, QStringLiteral("M"), false); },
         "7/9/4/68|Map=M|Success=False"},
        {"PlaybackLoadShow",
         [](ManagerLink &m) { return m.sendPlaybackLoadShowMessage(0, 1, QStringLiteral("A"), QStringLiteral("B")); },
         "7/0/1/69|Show=B|Name=A"},
        {"PlaybackLoadShowReply",
         [](ManagerLink &m) { return m.sendPlaybackLoadShowReplyMessage(9, 4, QStringLiteral("S"), true); },
         "7/9/4/70|Show=S|Success=True"},
        {"PlaybackListShows", [](ManagerLink &m) { return m.sendPlaybackListShowsMessage(9, 4); }, "7/9/4/71"},
        {"PlaybackListShowsReply",
         [](ManagerLink &m) {
             // Each entry of the list becomes a Show element of its own, in list order.
             return m.sendPlaybackListShowsReplyMessage(9, 4, {QStringLiteral("a"), QStringLiteral("b")});
         },
         "7/9/4/72|Show=a|Show=b"},
        {"PlaybackListMap", [](ManagerLink &m) { return m.sendPlaybackListMapMessage(9, 4); }, "7/9/4/73"},
        {"PlaybackListMapReply",
         [](ManagerLink &m) { return m.sendPlaybackListMapReplyMessage(9, 4, QStringLiteral("m")); },
         "7/9/4/74|Map=m"},
        {"PlaybackSetRate", [](ManagerLink &m) { return m.sendPlaybackSetRateMessage(0, 1, 2.5); },
         "7/0/1/76|Rate=2.5"},
        {"PlaybackSetRate third", [](ManagerLink &m) { return m.sendPlaybackSetRateMessage(0, 1, 1.0 / 3); },
         "7/0/1/76|Rate=0.333333"},
        {"PlaybackGetRate", [](ManagerLink &m) { return m.sendPlaybackGetRateMessage(9, 4); }, "7/9/4/77"},
        {"PlaybackGetRateReply", [](ManagerLink &m) { return m.sendPlaybackGetRateReplyMessage(9, 4, 1e-5); },
         "7/9/4/78|Rate=1e-05"},
        {"PlaybackListEffects", [](ManagerLink &m) { return m.sendPlaybackListEffectsMessage(9, 4); }, "7/9/4/79"},
        {"PlaybackGetEffectsReply",
         [](ManagerLink &m) {
             // The two lists belong together by position: entry n of the names and entry n of the
             // versions form one Effect element.
             return m.sendPlaybackGetEffectsReplyMessage(9, 4, {QStringLiteral("e")}, {QStringLiteral("1.0")});
         },
         "7/9/4/80|Effect{Name=e,Version=1.0}"},
        {"PlaybackCurrentShow", [](ManagerLink &m) { return m.sendPlaybackCurrentShowMessage(9, 4); }, "7/9/4/81"},
        {"PlaybackCurrentShowReply",
         [](ManagerLink &m) { return m.sendPlaybackCurrentShowReplyMessage(9, 4, QStringLiteral("c")); },
         "7/9/4/82|Show=c"},
        {"PlaybackSetRegion", [](ManagerLink &m) { return m.sendPlaybackSetRegionMessage(9, 4, 3); },
         "7/9/4/83|Region=3"},
        {"PlaybackGetRegion", [](ManagerLink &m) { return m.sendPlaybackGetRegionMessage(9, 4); }, "7/9/4/84"},
        {"PlaybackGetRegionReply", [](ManagerLink &m) { return m.sendPlaybackGetRegionReplyMessage(9, 4, 2); },
         "7/9/4/85|Region=2"},
        {"PlaybackGetDroppedFrames", [](ManagerLink &m) { return m.sendPlaybackGetDroppedFramesMessage(9, 4); },
         "7/9/4/86"},
        {"PlaybackGetDroppedFramesReply",
         [](ManagerLink &m) { return m.sendPlaybackGetDroppedFramesReplyMessage(9, 4, 11); }, "7/9/4/87|Dropped=11"},
        {"PlaybackLoadGamma",
         [](ManagerLink &m) { return m.sendPlaybackLoadGammaMessage(9, 4, QStringLiteral("g")); },
         "7/9/4/88|Gamma=g"},
        {"Status", [](ManagerLink &m) { return m.sendStatusMessage(QStringLiteral("s")); }, "7/0/0/90|Log=s"},
        {"Error", [](ManagerLink &m) { return m.sendErrorMessage(QString()); }, "7/0/0/91|Log="},
        {"ListSchedule", [](ManagerLink &m) { return m.sendListScheduleMessage(9, 4); }, "7/9/4/106"},
        {"ListScheduleReply", [](ManagerLink &m) { return m.sendListScheduleReplyMessage(9, 4, {}); }, "7/9/4/107"},
        {"ReloadConfig", [](ManagerLink &m) { return m.sendReloadConfigMessage(4, QStringLiteral("c")); },
         "7/0/4/110|Config=c"},
        {"Stop", [](ManagerLink &m) { return m.sendStopMessage(); }, "7/0/0/111"},
        {"Pause", [](ManagerLink &m) { return m.sendPauseMessage(false); }, "7/0/0/112|Pause=False"},
        {"Hold", [](ManagerLink &m) { return m.sendHoldMessage(); }, "7/0/0/113"},
        {"ListConnections", [](ManagerLink &m) { return m.sendListConnectionsMessage(4); }, "7/0/4/120"},
        {"GetFtpInfo", [](ManagerLink &m) { return m.sendGetFtpInfoMessage(4); }, "7/0/4/122"},
        {"GetSystemDate", [](ManagerLink &m) { return m.sendGetSystemDateMessage(4); }, "7/0/4/124"},
    };
    return cases;
}

} // namespace

// Qt Test runs the slots in the order they are declared here, all on the same connection, so each
// must leave the client connected.
class TestDispatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // Called by Qt Test before every test function and again before every data row.
    void init();

    void received_data();
    void received();
    void onlySentCommandsAreUnhandled();
    void headerAnywhere();
    void missingHeaderMasksPassword();
    void missingHeaderReportIsCut();
    void setProcessNameIsAnswered_data();
    void setProcessNameIsAnswered();
    void repeatedRegisterReply();
    void ftpPasswordStaysOutOfTexts();
    void senders_data();
    void senders();
    void sendersWithoutConnection();
    void listRoundTrip();
    void largestListStillParses();

private:
    // Sends one message text and returns what the client emitted for it.
    QStringList deliver(const QString &xml);

    // Declared in the order of creation. The client connects to the fake manager and the log
    // listens to the client, so they have to go in the reverse order.
    std::unique_ptr<FakeManager> m_fake;
    std::unique_ptr<ManagerLink> m_client;
    std::unique_ptr<SignalLog> m_log;
};

void TestDispatch::initTestCase()
{
    m_fake = std::make_unique<FakeManager>();
    // A failure here or below makes Qt Test give up on the tests that need the connection, and the
    // text from the fake manager says why.
    QVERIFY2(m_fake->start(), qPrintable(m_fake->lastError()));
    m_client = std::make_unique<ManagerLink>(ClientID, QStringLiteral("dispatch"));
    m_client->setHostAddressLookup([] { return quint32(0x7F000001); });
    // The spy has to be in place before the attempt starts, or the signal could pass unnoticed.
    QSignalSpy connected(m_client.get(), &ManagerLink::connected);
    m_client->connectToCentralManager(ConnectionType(3), 3000, 3000, true);
    QVERIFY(connected.wait(3000));
    // Attached after the connection is up, so the signals of connecting do not appear in the log.
    m_log = std::make_unique<SignalLog>(m_client.get());
}

void TestDispatch::cleanupTestCase()
{
    // The log goes first because it was built on the client, and the client goes before the
    // manager it is connected to.
    m_log.reset();
    m_client.reset();
    m_fake.reset();
}

void TestDispatch::init()
{
    m_log->entries.clear();
    // senders() expects exactly one received message, so one left over from an earlier row would
    // make it fail.
    m_fake->clearReceived();
}

// Has no fixed delay to wait out: the end of the client's reaction is recognised by a second
// message sent behind the first. Signals are returned in the order they were emitted.
QStringList TestDispatch::deliver(const QString &xml)
{
    // Cleared here as well as in init(), because a test may deliver several messages and wants the
    // signals of each apart.
    m_log->entries.clear();
    m_fake->sendText(xml);
    // Command 90 makes the client emit statusMessage. It follows the text on the same connection,
    // so once its signal is logged the signals for the text are already there.
    m_fake->sendEnvelope(ClientID, 0, 90, QStringLiteral("<Log>%1</Log>").arg(Sentinel));
    // The log writes a signal as its name with the arguments in brackets and strings in quotes;
    // this must match that form exactly.
    const QString done = QStringLiteral("statusMessage(\"%1\")").arg(Sentinel);
    QDeadlineTimer deadline(5000);
    // The client does its work in this thread's event loop, so the loop has to be kept turning.
    // After five seconds the wait ends and whatever has been logged by then is returned.
    while (!m_log->contains(done) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QStringList out = m_log->entries;
    // What remains belongs to the delivered text. A command that emits nothing, such as the
    // heartbeat, leaves an empty list.
    out.removeAll(done);
    return out;
}

// Each row gives a command, the inside of its Body and the signals expected, joined with a
// semicolon and a blank. Several rows feed one command bad values, since commands differ in
// whether they still emit their signal after an error.
void TestDispatch::received_data()
{
    QTest::addColumn<quint32>("target");
    QTest::addColumn<quint32>("command");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");

    // The target comes last so that it can default to this client, though it is the first column.
    // A body of nullptr turns into a null string and "" into an empty one; received() treats the
    // two differently.
    const auto row = [](const char *name, quint32 command, const char *body, const char *expected,
                        quint32 target = ClientID) {
        QTest::newRow(name) << target << command << QString::fromUtf8(body) << QString::fromUtf8(expected);
    };
    // A message for another target is reported and not acted on: no version signal follows. Target
    // 0 is no exception and does not mean everybody.
    row("foreign target 0", 14, "<Version>x</Version>",
        "errorMessage(\"Received message for targetID 0, discarding...\")", 0);
    row("foreign target 8", 14, "", "errorMessage(\"Received message for targetID 8, discarding...\")", 8);
    // The next three rows show that an unhandled number gives one error quoting it, whether it is
    // a command the protocol uses elsewhere or not.
    row("3 Register unhandled", 3, "", "errorMessage(\"Unhandled command 3\")");
    row("200 unhandled", 200, "", "errorMessage(\"Unhandled command 200\")");
    row("0 unhandled", 0, "", "errorMessage(\"Unhandled command 0\")");
    // Both signals come although the client has long been connected.
    row("4 RegisterReply", 4, "", "registered(); connected()");
    row("5 Unregistered", 5, "", "errorMessage(\"Received unregistered message!\")");
    // A heartbeat is taken silently, without an error and without a signal.
    row("6 Heartbeat", 6, "", "");
    row("9 Shutdown", 9, "", "shutdownProcess()");
    row("10 SetProcessName", 10, "<Name>proc</Name>", "setProcessName(0, \"proc\")");
    // Where a signal starts with two numbers they are the sender and the request. received() sends
    // each row from the fake manager with request 5, hence 0 and 5.
    row("13 GetVersion", 13, "", "getVersion(0, 5)");
    row("14 GetVersionReply", 14, "<Version>2.1</Version>", "version(0, 5, \"2.1\")");
    // A message with no Body element at all reads like one whose fields are missing: the version
    // is empty and no error is given.
    row("14 without Body", 14, nullptr, "version(0, 5, \"\")");
    row("15 PauseProcess", 15, "<Pause>True</Pause>", "pauseProcess(true)");
    // Only the exact spelling True counts as true; anything else, here the lower-case word, reads
    // as false without an error.
    row("15 lower-case true", 15, "<Pause>true</Pause>", "pauseProcess(false)");
    row("17 GetPauseReply", 17, "<Pause>True</Pause>", "getPauseReply(0, true)");
    row("51 TriggerEventReply", 51, "<Success>True</Success><Trigger>4</Trigger>", "triggerEventReply(5, 4, true)");
    // The trigger is unsigned, so -1 is refused, and the reply signal is dropped.
    row("51 bad trigger", 51, "<Success>True</Success><Trigger>-1</Trigger>",
        "errorMessage(\"Invalid trigger event reply trigger value: -1\")");
    row("53 OffEventReply", 53, "<Success>True</Success>", "offEventReply(true)");
    row("56 IntensityEventReply", 56, "<Value>-7</Value><Success>False</Success>", "intensityEventReply(-7, false)");
    // Unlike the bad trigger above, a bad value here is reported and the signal still follows,
    // with 0 in its place.
    row("56 bad value", 56, "<Value>abc</Value><Success>True</Success>",
        "errorMessage(\"Invalid value in intensity event reply: abc\"); intensityEventReply(0, true)");
    // The second item has no trigger and a negative time. Both are reported, yet the item stays in
    // the list with 0 for each number, empty texts and Snap, the transition used when none is
    // given.
    row("58 ListEventsReply", 58,
        "<EventItem><Name>a</Name><Trigger>1</Trigger><Show>s</Show><Zone>z</Zone>"
        "<TransitionType>CrossFade</TransitionType><TransitionTime>5</TransitionTime></EventItem>"
        "<EventItem><Name>b</Name><TransitionTime>-2</TransitionTime></EventItem>",
        "errorMessage(\"Invalid trigger value: \"); errorMessage(\"Invalid transition time: -2\"); "
        "listEventsReply(5, [{a,1,s,z,CrossFade,5},{b,0,,,Snap,0}])");
    row("58 empty", 58, "", "listEventsReply(5, [])");
    row("60 PlaybackOff", 60, "<TransitionTime>250</TransitionTime><TransitionType>FadeToBlack</TransitionType>",
        "playbackOff(0, 5, FadeToBlack, 250)");
    // A missing or bad transition time is reported but does not stop the command, which goes ahead
    // with a time of 0.
    row("60 no time", 60, "<TransitionType>CrossFade</TransitionType>",
        "errorMessage(\"Invalid transition time: \"); playbackOff(0, 5, CrossFade, 0)");
    // An unknown transition name falls back to Snap without an error.
    row("60 unknown type", 60, "<TransitionTime>1</TransitionTime><TransitionType>Wipe</TransitionType>",
        "playbackOff(0, 5, Snap, 1)");
    row("61 PlaybackOffReply", 61, "<Success>False</Success>", "playbackOffReply(0, 5, false)");
    row("62 PlaybackRelativeIntensity", 62, "<Change>-3</Change>", "playbackRelativeIntensity(0, 5, -3)");
    // A fraction is not accepted as an intensity change. Here the error replaces the signal,
    // because there is no sensible change to pass on.
    row("62 bad", 62, "<Change>1.5</Change>",
        "errorMessage(\"Invalid playback relative intensity change value: 1.5\")");
    row("63 PlaybackAbsoluteIntensity", 63, "<Intensity>80</Intensity>", "playbackAbsoluteIntensity(0, 5, 80)");
    row("63 missing", 63, "", "errorMessage(\"Invalid playback absolute intensity change value: \")");
    row("64 PlaybackIntensityReply", 64, "<Intensity>7</Intensity>", "playbackIntensityReply(0, 5, 7)");
    // One more than 2147483647, the largest signed 32-bit number, so it is refused rather than
    // wrapped to a negative value.
    row("64 out of range", 64, "<Intensity>2147483648</Intensity>",
        "errorMessage(\"Invalid playback intensity reply value: 2147483648\")");
    row("65 PlaybackPlayShow", 65,
        "<Show>s.show</Show><Name>N</Name><TransitionType>Snap</TransitionType><TransitionTime>10</TransitionTime>",
        "playbackPlayShow(0, 5, \"s.show\", \"N\", Snap, 10)");
    // Only the bad time is reported. The missing Show is passed on as an empty text.
    row("65 bad time", 65, "<Name>N</Name><TransitionTime>x</TransitionTime>",
        "errorMessage(\"Invalid transition time: x\"); playbackPlayShow(0, 5, \"\", \"N\", Snap, 0)");
    row("66 PlaybackPlayShowReply", 66, "<Success>True</Success><Show>x</Show>", "playbackPlayShowReply(0, 5, true)");
    // Fields are found by name and not by position; the signal gives the map first whatever the
    // order in the message.
    row("67 PlaybackLoadMap any order", 67, "<Name>N</Name><Map>M</Map>", "playbackLoadMap(0, 5, \"M\", \"N\")");
    // The reply signal carries the success alone; the map named in the message is not passed on.
    row("68 PlaybackLoadMapReply", 68, "<Map>M</Map><Success>True</Success>", "playbackLoadMapReply(0, 5, true)");
    row("69 PlaybackLoadShow", 69, "<Show>S</Show><Name>N</Name>", "playbackLoadShow(0, 5, \"S\", \"N\")");
    row("70 PlaybackLoadShowReply", 70, "<Show>S</Show><Success>False</Success>",
        "playbackLoadShowReply(0, 5, false)");
    row("71 PlaybackListShows", 71, "", "playbackListShows(0, 5)");
    // Elements with another name between the shows are skipped, and the order of the shows is
    // kept.
    row("72 PlaybackListShowsReply", 72, "<Show>A</Show><Other>x</Other><Show>B</Show>",
        "playbackListShowsReply(0, 5, [A,B])");
    row("72 empty", 72, "", "playbackListShowsReply(0, 5, [])");
    row("73 PlaybackListMap", 73, "", "playbackListMap(0, 5)");
    row("74 PlaybackListMapReply", 74, "<Map>m</Map>", "playbackListMapReply(0, 5, \"m\")");
    row("75 PlaybackSetPath", 75, "<Path>/p</Path>", "playbackSetPath(0, 5, \"/p\")");
    row("76 PlaybackSetRate", 76, "<Rate>2.5</Rate>", "playbackSetRate(0, 5, 2.5)");
    row("76 bad", 76, "<Rate>abc</Rate>", "errorMessage(\"Invalid playback rate: abc\")");
    row("77 PlaybackGetRate", 77, "", "playbackGetRate(0, 5)");
    // An exponent is accepted as part of a rate. A decimal comma, as in the next row, is not, and
    // the error then takes the place of the signal.
    row("78 PlaybackGetRateReply", 78, "<Rate>1e-3</Rate>", "playbackGetRateReply(0, 5, 0.001)");
    row("78 bad", 78, "<Rate>1,5</Rate>", "errorMessage(\"Invalid playback rate: 1,5\")");
    row("79 PlaybackListEffects", 79, "", "playbackListEffects(0, 5)");
    // The second effect has no version and gets an empty entry, so names and versions stay the
    // same length and keep matching by position.
    row("80 PlaybackListEffectsReply", 80,
        "<Effect><Name>e1</Name><Version>v1</Version></Effect><Effect><Name>e2</Name></Effect>",
        "playbackListEffectsReply(0, 5, [e1,e2], [v1,])");
    row("80 empty", 80, "", "playbackListEffectsReply(0, 5, [], [])");
    row("80 without Body", 80, nullptr, "playbackListEffectsReply(0, 5, [], [])");
    row("81 PlaybackCurrentShow", 81, "", "playbackCurrentShow(0, 5)");
    row("82 PlaybackCurrentShowReply", 82, "<Show>c</Show>", "playbackCurrentShowReply(0, 5, \"c\")");
    row("83 PlaybackSetRegion", 83, "<Region>4</Region>", "playbackSetRegion(0, 5, 4)");
    row("83 bad", 83, "<Region>x</Region>", "errorMessage(\"Invalid playback region: x\")");
    row("84 PlaybackGetRegion", 84, "", "playbackGetRegion(0, 5)");
    // A region is an unsigned 32-bit number: 4294967295 is the last one accepted and 4294967296 in
    // the next row is refused.
    row("85 PlaybackGetRegionReply", 85, "<Region>4294967295</Region>", "playbackGetRegionReply(0, 5, 4294967295)");
    row("85 beyond 32 bits", 85, "<Region>4294967296</Region>", "errorMessage(\"Invalid playback region: 4294967296\")");
    row("86 PlaybackGetDroppedFrames", 86, "", "playbackGetDroppedFrames(0, 5)");
    row("87 PlaybackGetDroppedFramesReply", 87, "<Dropped>12</Dropped>", "playbackGetDroppedFramesReply(0, 5, 12)");
    row("87 bad", 87, "<Dropped>-1</Dropped>", "errorMessage(\"Invalid dropped frames count: -1\")");
    row("88 PlaybackLoadGamma", 88, "<Gamma>g</Gamma>", "playbackLoadGamma(0, 5, \"g\")");
    row("90 Status", 90, "<Log>hello</Log>", "statusMessage(\"hello\")");
    row("91 Error", 91, "<Log>bad</Log>", "errorMessage(\"bad\")");
    // A port that consists of one blank is still a port and is passed on unchanged. The error is
    // for a message with no Port element.
    row("100 SetSerialPort blank", 100, "<Port> </Port>", "serialSetPort(\" \")");
    // Line breaks and blanks around the element do not become part of the value.
    row("100 SetSerialPort", 100, "\n  <Port>/dev/ttyS1</Port>\n", "serialSetPort(\"/dev/ttyS1\")");
    row("100 no port", 100, "", "errorMessage(\"No serial port specified in set port\")");
    // The message has the rule before the start, but the signal gives name, start, rule and
    // trigger.
    row("105 schedule event", 105, "<Name>n</Name><rrule>r</rrule><dtstart>d</dtstart><TriggerID>9</TriggerID>",
        "scheduleEvent(0, 5, \"n\", \"d\", \"r\", 9)");
    row("105 bad trigger", 105, "<TriggerID>z</TriggerID>", "errorMessage(\"Invalid TriggerID value: z\")");
    row("106 ListSchedule", 106, "", "listSchedule(0, 5)");
    // A faulty item costs only itself: the errors appear in item order and the list follows with
    // what is left. Item b lacks NextFire, the fourth Name, e dtstart and f TriggerID, while g has
    // a negative trigger. Item c stays, because dates that are present but unreadable become empty
    // dates, and a missing rrule is no error. Name is looked for first, so the fourth item gives
    // one error although it lacks other fields too.
    row("107 ListScheduleReply", 107,
        "<ScheduleItem><Name>a</Name><dtstart>Tue Mar 5 07:08:09 2024</dtstart><rrule>R</rrule>"
        "<NextFire>Wed Mar 6 07:08:09 2024</NextFire><TriggerID>1</TriggerID></ScheduleItem>"
        "<ScheduleItem><Name>b</Name><dtstart>x</dtstart><TriggerID>2</TriggerID></ScheduleItem>"
        "<ScheduleItem><Name>c</Name><dtstart>junk</dtstart><NextFire>junk</NextFire><TriggerID>3</TriggerID>"
        "</ScheduleItem>"
        "<ScheduleItem><dtstart>x</dtstart></ScheduleItem>"
        "<ScheduleItem><Name>e</Name><NextFire>x</NextFire></ScheduleItem>"
        "<ScheduleItem><Name>f</Name><dtstart>x</dtstart><NextFire>x</NextFire></ScheduleItem>"
        "<ScheduleItem><Name>g</Name><dtstart>x</dtstart><NextFire>x</NextFire><TriggerID>-3</TriggerID>"
        "</ScheduleItem>",
        "errorMessage(\"No NextFire in schedule reply\"); errorMessage(\"No Name in schedule reply\"); "
        "errorMessage(\"No dtstart in schedule reply\"); errorMessage(\"No TriggerID in schedule reply\"); "
        "errorMessage(\"Invalid TriggerID in schedule reply\"); "
        "listScheduleReply(0, 5, [{a,2024-03-05T07:08:09,R,2024-03-06T07:08:09,1},{c,,,,3}])");
    row("107 empty", 107, "", "listScheduleReply(0, 5, [])");
    row("113 Hold", 113, "", "hold()");
    // Type is signed, so -1 in item a is valid, while UniqueID -1 is not. Type, ConnectionID and
    // UniqueID are required and must be numbers; the first fault found is reported and the item
    // left out. A missing Name is accepted, which is why the last item is listed with an empty
    // one.
    row("121 ListConnectionsReply", 121,
        "<Connection><Name>a</Name><Type>-1</Type><ConnectionID>2</ConnectionID><UniqueID>3</UniqueID></Connection>"
        "<Connection><Name>b</Name><Type>1</Type><ConnectionID>x</ConnectionID><UniqueID>3</UniqueID></Connection>"
        "<Connection><Name>c</Name></Connection>"
        "<Connection><Type>y</Type></Connection>"
        "<Connection><Type>1</Type></Connection>"
        "<Connection><Type>1</Type><ConnectionID>1</ConnectionID></Connection>"
        "<Connection><Type>1</Type><ConnectionID>1</ConnectionID><UniqueID>-1</UniqueID></Connection>"
        "<Connection><Type>1</Type><ConnectionID>4</ConnectionID><UniqueID>5</UniqueID></Connection>",
        "errorMessage(\"Invalid connectionID in connection reply\"); errorMessage(\"No Type in connection reply\"); "
        "errorMessage(\"Invalid Type in connection reply\"); errorMessage(\"No ConnectionID in connection reply\"); "
        "errorMessage(\"No UniqueID in connection reply\"); errorMessage(\"Invalid UniqueID in connection reply\"); "
        "connectionList(5, [{a,-1,2,3},{,1,4,5}])");
    row("121 empty", 121, "", "connectionList(5, [])");
    row("123 GetFtpReply", 123,
        "<FtpUser>u</FtpUser><FtpPassword>pw</FtpPassword><FtpPath>/f</FtpPath><BasePath>/b</BasePath>",
        "ftpInfo(5, \"u\", \"pw\", \"/f\", \"/b\")");
    // The date is handed on as the text received, without being read as a date.
    row("125 GetDateReply", 125, "<Date>Sat Dec 19 03:00:00 2026</Date>",
        "dateInfo(5, \"Sat Dec 19 03:00:00 2026\")");
    row("140 load keypad", 140,
        "<Address>127.0.0.9</Address><SerialNumber>77</SerialNumber><EventID>3</EventID><Name>k</Name>",
        "loadKeypad(0, 127.0.0.9, 77, \"k\", 3)");
    // Nothing is reported for a keypad's bad fields: an unreadable address becomes a null one, and
    // a missing serial number and a bad event ID become 0.
    row("140 bad address and serial", 140, "<Address>nope</Address><Name>k</Name><EventID>x</EventID>",
        "loadKeypad(0, null, 0, \"k\", 0)");
    row("140 short address", 140, "<Address>10.1</Address>", "loadKeypad(0, null, 0, \"\", 0)");
    row("140 one number", 140, "<Address>167772165</Address>", "loadKeypad(0, null, 0, \"\", 0)");
    // The group 010 is read as ten. Address readers that follow the C convention would take it as
    // octal and give 8.
    row("140 leading zeros are decimal", 140, "<Address>010.001.001.001</Address>",
        "loadKeypad(0, 10.1.1.1, 0, \"\", 0)");
    row("140 group above 255", 140, "<Address>1.2.3.256</Address>", "loadKeypad(0, null, 0, \"\", 0)");
    row("140 IPv6", 140, "<Address>::1</Address>", "loadKeypad(0, ::1, 0, \"\", 0)");
    row("141 reconnect", 141, "", "reconnect(0)");
}

void TestDispatch::received()
{
    QFETCH(quint32, target);
    QFETCH(quint32, command);
    QFETCH(QString, body);
    QFETCH(QString, expected);
    // The request is 5 in each row, which is the 5 seen in the expected signals.
    QString xml = FakeManager::envelopeText(FakeManager::ManagerID, target, 5, command, body);
    // A null body stands for a message with no Body element. The text removed must match the line
    // envelopeText() writes for an empty body to the letter, blank and line break included.
    if (body.isNull())
        xml.remove(QStringLiteral(" <Body></Body>\n"));
    QCOMPARE(deliver(xml).join(QStringLiteral("; ")), expected);
    // No row may cost the connection, not even those for shutdown, unregistered or reconnect: the
    // state remains 2.
    QCOMPARE(m_client->connectionState(), 2);
}

void TestDispatch::onlySentCommandsAreUnhandled()
{
    // The numbers from 11 to 124 are commands the client writes itself, as senderCases() shows.
    // Those after them appear in neither table. Hold, 113, is missing here because it goes both
    // ways.
    for (quint32 command : {3, 7, 11, 12, 16, 50, 52, 54, 55, 57, 110, 111, 112, 120, 122, 124, 1, 8, 59, 89, 142}) {
        const QStringList got = deliver(FakeManager::envelopeText(0, ClientID, 1, command, QString()));
        // One error and nothing else: the command must not also set off a signal.
        QCOMPARE(got, QStringList{QStringLiteral("errorMessage(\"Unhandled command %1\")").arg(command)});
    }
}

void TestDispatch::headerAnywhere()
{
    // There is no Header element, and the four header fields stand in the Body among the others.
    // They are still found, giving sender 3 and request 2.
    const QStringList got = deliver(QStringLiteral(
        "<Envelope><Body><SenderID>3</SenderID><TargetID>7</TargetID><RequestID>2</RequestID>"
        "<Command>14</Command><Version>v</Version></Body></Envelope>"));
    QCOMPARE(got, QStringList{QStringLiteral("version(3, 2, \"v\")")});
}

void TestDispatch::missingHeaderMasksPassword()
{
    // Command is missing, so the header cannot be read and the client reports the message it got.
    // The report quotes the body, which is where the password would show.
    const QStringList got = deliver(QStringLiteral(
        "<Envelope><Header><SenderID>0</SenderID><TargetID>7</TargetID><RequestID>2</RequestID></Header>"
        "<Body><FtpUser>u</FtpUser><FtpPassword>secret</FtpPassword></Body></Envelope>"));
    QCOMPARE(got.size(), 1);
    QVERIFY2(got.first().startsWith(QStringLiteral("errorMessage(\"Failed to parse header from:\n<Envelope>")),
             qPrintable(got.first()));
    // The six letters are replaced by eight stars, so the mask does not follow the length of the
    // password.
    QVERIFY(got.first().contains(QStringLiteral("<FtpPassword>********</FtpPassword>")));
    QVERIFY(!got.first().contains(QStringLiteral("secret")));

    // With a namespace prefix the field reader still takes it for the password.
    const QStringList prefixed = deliver(QStringLiteral(
        "<Envelope xmlns:p=\"urn:x\"><Header><SenderID>0</SenderID></Header>"
        "<Body><p:FtpPassword>secret<i>more</i></p:FtpPassword><FtpUser>u</FtpUser></Body></Envelope>"));
    QCOMPARE(prefixed.size(), 1);
    // The password element also has a child element here. Its text must go as well, not just the
    // text directly inside.
    QVERIFY2(!prefixed.first().contains(QStringLiteral("secret")) && !prefixed.first().contains(QStringLiteral("more")),
             qPrintable(prefixed.first()));
    // Masking is limited to the password; the field next to it is still quoted.
    QVERIFY2(prefixed.first().contains(QStringLiteral("<FtpUser>u</FtpUser>")), qPrintable(prefixed.first()));
}

// The report quotes a message without a header in full while it is small,
// exactly as the document prints; of a large one only the first nodes.
void TestDispatch::missingHeaderReportIsCut()
{
    const QStringList small = deliver(QStringLiteral(
        "<!DOCTYPE Envelope><Envelope xmlns:p=\"urn:x\"><?pi data?><!--note--><Body><p:Name>a&amp;b</p:Name>"
        "<![CDATA[<c>]]><FtpPassword>secret<i/></FtpPassword></Body></Envelope>"));
    // The expected text is the document printed again, not the text received: one blank of indent
    // per level, and the namespace declaration moved to the element that uses it. The escaped
    // ampersand and the CDATA section survive, and the password loses its child element along with
    // its text.
    QCOMPARE(small, QStringList{QStringLiteral(
        "errorMessage(\"Failed to parse header from:\n<!DOCTYPE Envelope>\n<Envelope>\n<?pi data?>\n <!--note-->\n"
        " <Body>\n  <p:Name xmlns:p=\"urn:x\">a&amp;b</p:Name><![CDATA[<c>]]><FtpPassword>********</FtpPassword>\n"
        " </Body>\n</Envelope>\n\")")});

    // 300,000 elements (within the node budget) and one long text.
    const QString many = QStringLiteral("<Envelope><Body><Log>%1</Log>%2</Body></Envelope>")
                             .arg(QString(200000, QLatin1Char('t')), QStringLiteral("<a/>").repeated(300000));
    // The message has 200,000 characters of text and 300,000 elements of four characters, about
    // 1.4 million in all. The limit checked below allows 65,536 characters of text and 16 for each
    // of 4096 nodes, 131,072 together, so even the long text has to be cut.
    const QStringList got = deliver(many);
    QCOMPARE(got.size(), 1);
    QVERIFY2(got.first().startsWith(QStringLiteral("errorMessage(\"Failed to parse header from:\n<Envelope>\n"
                                                   " <Body>\n  <Log>ttt")),
             qPrintable(got.first().left(200)));
    // At most 64 Ki characters of text and 4096 nodes are quoted.
    QVERIFY2(got.first().size() < 64 * 1024 + 4096 * 16, qPrintable(QString::number(got.first().size())));
    // The cut is made in the tree and not in the printed text, so the report still closes its
    // elements.
    QVERIFY(got.first().endsWith(QStringLiteral("</Body>\n</Envelope>\n\")")));
}

void TestDispatch::setProcessNameIsAnswered_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("name");
    QTest::newRow("name") << "<Name>proc</Name>" << "proc";
    // A missing name is taken as an empty one, and the command is answered all the same.
    QTest::newRow("no name") << "" << "";
}

void TestDispatch::setProcessNameIsAnswered()
{
    QFETCH(QString, body);
    QFETCH(QString, name);
    // Sender 4 differs from the manager's usual 0, which shows in the next check where the answer
    // goes.
    QCOMPARE(deliver(FakeManager::envelopeText(4, ClientID, 5, 10, body)),
             QStringList{QStringLiteral("setProcessName(4, \"%1\")").arg(name)});
    // deliver() returns when the client has emitted its signals. The answer still has to reach the
    // fake manager, so it is waited for separately.
    QVERIFY(m_fake->waitForCommand(11));
    // The answer repeats the name but goes to target 0 with request 0, not back to sender 4 and
    // request 5.
    QCOMPARE(describe(m_fake->receivedCommand(11).first().doc), QStringLiteral("7/0/0/11|Name=") + name);
}

void TestDispatch::repeatedRegisterReply()
{
    const QString reply = FakeManager::envelopeText(0, ClientID, 0, 4, QString());
    const QStringList twice{QStringLiteral("registered()"), QStringLiteral("connected()")};
    // Each reply gives both signals anew, in the same order, and the state does not move away from
    // connected.
    QCOMPARE(deliver(reply), twice);
    QCOMPARE(deliver(reply), twice);
    QCOMPARE(m_client->connectionState(), 2);
}

void TestDispatch::ftpPasswordStaysOutOfTexts()
{
    // The spy is needed beside the log because it keeps the arguments apart, so the password can
    // be read by itself.
    QSignalSpy ftp(m_client.get(), &ManagerLink::ftpInfo);
    const QStringList got = deliver(FakeManager::envelopeText(
        0, ClientID, 5, 123, QStringLiteral("<FtpUser>u</FtpUser><FtpPassword>secret</FtpPassword>")));
    QCOMPARE(ftp.count(), 1);
    // The arguments are request, user and password, so the password has index 2. It must arrive
    // unmasked here, since the signal exists to deliver it.
    QCOMPARE(ftp.first().at(2).toString(), QStringLiteral("secret"));
    // The error and status texts are searched because they are meant to be shown; the ftpInfo
    // entry in the same log does hold the password.
    for (const QString &e : m_log->only({QStringLiteral("errorMessage"), QStringLiteral("statusMessage")}))
        QVERIFY2(!e.contains(QStringLiteral("secret")), qPrintable(e));
    QCOMPARE(got.size(), 1);
}

void TestDispatch::senders_data()
{
    // A row holds an index into senderCases(), so the function object itself need not be a type
    // that Qt Test can store.
    QTest::addColumn<int>("index");
    for (int n = 0; n < senderCases().size(); ++n)
        QTest::newRow(senderCases().at(n).name) << n;
}

void TestDispatch::senders()
{
    QFETCH(int, index);
    const SenderCase &c = senderCases().at(index);
    QVERIFY(c.send(*m_client));
    const QString expected = QString::fromUtf8(c.expected);
    // Takes the command from the expected text: 7/9/0/10|Name=n is cut at the bar to 7/9/0/10, and
    // what follows the third slash is 10.
    const quint32 command = expected.section(QLatin1Char('|'), 0, 0).section(QLatin1Char('/'), 3).toUInt();
    QVERIFY(m_fake->waitForCommand(command));
    // init() emptied the list before this row, so the message just sent has to stand alone.
    QCOMPARE(m_fake->received().size(), 1);
    QCOMPARE(describe(m_fake->received().first().doc), expected);
}

void TestDispatch::sendersWithoutConnection()
{
    ManagerLink idle(7, QStringLiteral("idle"));
    // The loop covers the same cases as senders(). Each must return false on a client that was not
    // connected, and the name of the case is printed if one does not.
    for (const SenderCase &c : senderCases())
        QVERIFY2(!c.send(idle), c.name);
}

// The largest list a manager sends, 10,000 records (4.4 MB as UTF-16LE),
// stays well within the node budget of a message.
void TestDispatch::largestListStillParses()
{
    const QList<EventItem> events = ManagerLists::largestEventList();
    QList<EventItem> got;
    // The lambda writes into the local list, so the connection is taken down again before the
    // function ends.
    const auto c = connect(m_client.get(), &ManagerLink::listEventsReply, this,
                           [&](unsigned long, QList<EventItem> list) { got = list; });
    m_fake->sendDocument(Message::createListEventsReply(0, ClientID, 3, events));
    // The list arrives as a whole in one signal. The generous minute leaves room for sending and
    // parsing it on a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 10000, 60000);
    disconnect(c);
    QVERIFY(got == events);
}

// The lists are written by the Message functions and read back by the client, so writer and reader
// are checked against each other. Equal lists at the end mean that no field was lost or changed on
// the way.
void TestDispatch::listRoundTrip()
{
    EventItem e1;
    e1.name = QStringLiteral("Intro");
    e1.trigger = 12;
    e1.show = QStringLiteral("a.show");
    e1.zone = QStringLiteral("Z1");
    e1.transitionType = FadeToBlack;
    e1.transitionTime = 250;
    EventItem e2;
    // Characters with a meaning in XML must be escaped when written and restored when read. The
    // fields not set here check that default values survive too.
    e2.name = QStringLiteral("Outro & <end>");
    e2.transitionType = CrossFade;
    const QList<EventItem> events{e1, e2};
    QSignalSpy eventSpy(m_client.get(), &ManagerLink::listEventsReply);
    m_fake->sendDocument(Message::createListEventsReply(0, ClientID, 3, events));

    ScheduleItem s1;
    s1.name = QStringLiteral("Nightly");
    // The times have whole seconds, the finest the date texts of command 107 can express;
    // milliseconds would not come back.
    s1.dtstart = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9));
    s1.rrule = QStringLiteral("FREQ=DAILY");
    s1.nextFire = QDateTime(QDate(2024, 3, 6), QTime(7, 8, 9));
    // Larger than 2147483647 but within 32 unsigned bits, so a signed number anywhere on the way
    // would spoil it.
    s1.triggerID = 4000000000UL;
    // The same item twice must come back as two items and not be merged.
    const QList<ScheduleItem> schedule{s1, s1};
    QSignalSpy scheduleSpy(m_client.get(), &ManagerLink::listScheduleReply);
    m_fake->sendDocument(Message::createListScheduleReply(0, ClientID, 3, schedule));

    ConnectionDefinition c1;
    c1.name = QStringLiteral("Playback");
    c1.type = -3;
    c1.connectionID = 1;
    c1.uniqueID = 99;
    // A definition with nothing set has an empty name, which the reader accepts.
    const QList<ConnectionDefinition> connections{c1, ConnectionDefinition()};
    QSignalSpy connectionSpy(m_client.get(), &ManagerLink::connectionList);
    m_fake->sendDocument(Message::createListConnectionsReply(0, ClientID, 3, connections));

    QSignalSpy showsSpy(m_client.get(), &ManagerLink::playbackListShowsReply);
    // An empty entry must not be dropped and the blanks around b must not be trimmed. The null
    // string comes back empty, which compares equal.
    const QStringList shows{QStringLiteral("a"), QString(), QStringLiteral(" b ")};
    m_fake->sendDocument(Message::createPlaybackListShowsReply(0, ClientID, 3, shows));
    QSignalSpy effectsSpy(m_client.get(), &ManagerLink::playbackListEffectsReply);
    m_fake->sendDocument(Message::createPlaybackListEffectsReply(0, ClientID, 3, {QStringLiteral("e")},
                                                                 {QStringLiteral("1.0")}));

    // This reply was sent last and messages are handled in order, so once it has arrived the
    // others have too and need no wait of their own.
    QTRY_COMPARE(effectsSpy.count(), 1);
    QCOMPARE(eventSpy.count(), 1);
    // The event and connection signals start with the request alone, so their list is argument 1.
    // The schedule, show and effect signals have the sender before it, which moves theirs to 2.
    QCOMPARE(eventSpy.first().at(1).value<QList<EventItem>>(), events);
    QCOMPARE(scheduleSpy.first().at(2).value<QList<ScheduleItem>>(), schedule);
    QCOMPARE(connectionSpy.first().at(1).value<QList<ConnectionDefinition>>(), connections);
    QCOMPARE(showsSpy.first().at(2).toStringList(), shows);
    QCOMPARE(effectsSpy.first().at(2).toStringList(), QStringList{QStringLiteral("e")});
    QCOMPARE(effectsSpy.first().at(3).toStringList(), QStringList{QStringLiteral("1.0")});
    // A field that was reported and replaced by a default could still compare equal, so the log
    // must also be free of errors.
    QCOMPARE(m_log->only({QStringLiteral("errorMessage")}), QStringList());
}

QTEST_GUILESS_MAIN(TestDispatch)
#include "tst_dispatch.moc"
