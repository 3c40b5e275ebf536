// Message documents: the envelope, every builder of the catalogue, value
// encodings, header reading and the document reader's white space rule.
#include <QtTest>

#include "MessageConstructor.h"
#include "MessageReader_p.h"
#include "TestSupport.h"

using TestSupport::describe;

// Data-driven Qt Test cases that pin down the XML message format and its reader: what the builders
// write into envelope and body, how header and fields are read back, which white space survives,
// which documents are refused and how passwords are masked. A slot ending in _data fills a table,
// and Qt Test then runs the slot of the same name once per row. Documents are mostly compared in
// the flat text that describe() returns, so one string covers header numbers, fields and their
// order. The slots share no state. The metatype declaration lets a QDomDocument serve as a table
// column.
Q_DECLARE_METATYPE(QDomDocument)

class TestMessage : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a table with its test purely by name: builders_data() runs first, then
    // builders() once per row. Renaming one slot without the other breaks the pair, and the QFETCH
    // calls would then find no data.
    void builders_data();
    void builders();
    void frameLengths_data();
    void frameLengths();
    void envelope();
    void textForm();
    void parseHeader_data();
    void parseHeader();
    void getValueByName();
    void transitionTypes();
    void listBuildersEmpty();
    void readerWhitespace_data();
    void readerWhitespace();
    void readerErrors();
    void readerLimits_data();
    void readerLimits();
    void maskSecrets_data();
    void maskSecrets();
    void maskSecretsHostile();
};

void TestMessage::builders_data()
{
    // Column names and types must match the QFETCH lines in builders() exactly, because Qt Test
    // looks columns up by name at run time and checks the type there, not at compile time.
    QTest::addColumn<QDomDocument>("doc");
    QTest::addColumn<QString>("expected");

    const unsigned long s = 7;
    QString port = QStringLiteral("/dev/ttyS0");
    // Expected texts read sender/target/request/command, then one |Name=value part per body field.
    // So 7/9/4/72|Show=x|Show=y is sender 7, target 9, request 4, command 72 and two Show fields.
    // Elements with children of their own appear as Tag{a=1,b=2}.
    const auto row = [](const char *name, const QDomDocument &doc, const char *expected) {
        QTest::newRow(name) << doc << QString::fromUtf8(expected);
    };
    // The sender number goes out twice here: once in the header and again as the ID field of the
    // body, which is why 7 shows up in both places.
    row("3 Register", Message::createRegister(s, QStringLiteral("Zelm Tool"), ConnectionType(3)),
        "7/0/0/3|ID=7|Name=Zelm Tool|Type=3");
    // The type is written as a signed number, so -2 must not turn into a large unsigned value. The
    // null name still produces an empty Name field instead of leaving it out.
    row("3 Register negative type", Message::createRegister(s, QString(), ConnectionType(-2)),
        "7/0/0/3|ID=7|Name=|Type=-2");
    row("4 RegisterReply", Message::createRegisterReply(s, 9), "7/9/0/4");
    // Numbers are cut to their low 32 bits on writing. The region 2^32 + 3 goes out as 3, and a
    // target with all bits set goes out as 4294967295, even where unsigned long has 64 bits.
    row("numbers beyond 32 bits", Message::createPlaybackSetRegion(s, ~0UL, 4, (1ULL << 32) + 3),
        "7/4294967295/4/83|Region=3");
    row("5 Unregistered", Message::createUnregistered(s, 9), "7/9/0/5");
    row("6 Heartbeat", Message::createHeartbeat(s, 9), "7/9/0/6");
    // Called without a target, this builder writes target 0. The same holds for other calls below
    // that pass none, such as Hold and ListConnections, where the 4 is the request number.
    row("7 HeartbeatReply", Message::createHeartbeatReply(s), "7/0/0/7");
    row("9 Shutdown", Message::createShutdown(s, 9), "7/9/0/9");
    row("10 SetProcessName", Message::createSetProcessName(s, 9, QStringLiteral("p")), "7/9/0/10|Name=p");
    row("11 SetProcessNameReply", Message::createSetProcessNameReply(s, QStringLiteral("p")), "7/0/0/11|Name=p");
    row("12 ShutdownServer", Message::createShutdownServer(s), "7/0/0/12");
    row("13 GetVersion", Message::createGetVersion(s, 0, 1), "7/0/1/13");
    row("14 GetVersionReply", Message::createGetVersionReply(s, 9, 4, QStringLiteral("1.2")),
        "7/9/4/14|Version=1.2");
    row("15 PauseProcess", Message::createPauseProcess(s, 9, true), "7/9/0/15|Pause=True");
    row("16 GetPause", Message::createGetPause(s), "7/0/0/16");
    row("17 GetPauseReply", Message::createGetPauseReply(s, 9, false), "7/9/0/17|Pause=False");
    row("50 TriggerEvent", Message::createTriggerEvent(s, 0, 5, 2, 9), "7/0/5/50|Trigger=2|EventID=9");
    row("51 TriggerEventReply", Message::createTriggerEventReply(s, 9, 4, 4, true),
        "7/9/4/51|Success=True|Trigger=4");
    row("52 OffEvent", Message::createOffEvent(s, 0, 0, 7), "7/0/0/52|EventID=7");
    row("53 OffEventReply", Message::createOffEventReply(s, 9, 4, false), "7/9/4/53|Success=False");
    row("54 RelativeIntensityEvent", Message::createRelativeIntensityEvent(s, 0, 4, -10, 3),
        "7/0/4/54|Change=-10|EventID=3");
    row("55 AbsoluteIntensityEvent", Message::createAbsoluteIntensityEvent(s, 0, 4, 80, 3),
        "7/0/4/55|Intensity=80|EventID=3");
    row("56 IntensityEventReply", Message::createIntensityEventReply(s, 9, 4, 55, true),
        "7/9/4/56|Value=55|Success=True");
    row("57 ListEvents", Message::createListEvents(s, 0, 3, 0, 4), "7/0/3/57|ID=0|Trigger=4");
    // The first item sets every field, including a negative time that must keep its sign. The
    // second is default-constructed and fixes the defaults: empty texts, trigger 0, Snap and time
    // 0.
    EventItem e1;
    e1.name = QStringLiteral("Intro");
    e1.trigger = 12;
    e1.show = QStringLiteral("a.show");
    e1.zone = QStringLiteral("Z1");
    e1.transitionType = FadeToBlack;
    e1.transitionTime = -3;
    row("58 ListEventsReply", Message::createListEventsReply(s, 9, 4, {e1, EventItem()}),
        "7/9/4/58|EventItem{Name=Intro,Trigger=12,Show=a.show,Zone=Z1,TransitionType=FadeToBlack,"
        "TransitionTime=-3}|EventItem{Name=,Trigger=0,Show=,Zone=,TransitionType=Snap,TransitionTime=0}");
    row("60 PlaybackOff", Message::createPlaybackOff(s, 9, 4, CrossFade, 250),
        "7/9/4/60|TransitionType=CrossFade|TransitionTime=250");
    row("61 PlaybackOffReply", Message::createPlaybackOffReply(s, 9, 4, true), "7/9/4/61|Success=True");
    row("62 PlaybackRelativeIntensity", Message::createPlaybackRelativeIntensity(s, 9, 4, -5),
        "7/9/4/62|Change=-5");
    row("63 PlaybackAbsoluteIntensity", Message::createPlaybackAbsoluteIntensity(s, 9, 4, 100),
        "7/9/4/63|Intensity=100");
    row("64 PlaybackIntensityReply", Message::createPlaybackIntensityReply(s, 9, 4, 42), "7/9/4/64|Intensity=42");
    // Here the first text becomes Show and the second Name. The two load builders below take them
    // the other way round: there A ends up as Name and B as Map or Show. Swapped arguments would
    // still compile, since both are strings.
    row("65 PlaybackPlayShow",
        Message::createPlaybackPlayShow(s, 0, 1, QStringLiteral("A"), QStringLiteral("B"), FadeToBlack, 9),
        "7/0/1/65|Show=A|Name=B|TransitionType=FadeToBlack|TransitionTime=9");
    row("66 PlaybackPlayShowReply", Message::createPlaybackPlayShowReply(s, 9, 4, QStringLiteral("A"), false),
        "7/9/4/66|Success=False|Show=A");
    row("67 PlaybackLoadMap", Message::createPlaybackLoadMap(s, 0, 1, QStringLiteral("A"), QStringLiteral("B")),
        "7/0/1/67|Map=B|Name=A");
    row("68 PlaybackLoadMapReply", Message::createPlaybackLoadMapReply(s, 9, 4, QStringLiteral("M"), true),
        "7/9/4/68|Map=M|Success=True");
    row("69 PlaybackLoadShow",
        Message::createPlaybackLoadShow(s, 0, 1, QStringLiteral("A"), QStringLiteral("B")),
        "7/0/1/69|Show=B|Name=A");
    row("70 PlaybackLoadShowReply", Message::createPlaybackLoadShowReply(s, 9, 4, QStringLiteral("S"), false),
        "7/9/4/70|Show=S|Success=False");
    row("71 PlaybackListShows", Message::createPlaybackListShows(s, 9, 4), "7/9/4/71");
    row("72 PlaybackListShowsReply",
        Message::createPlaybackListShowsReply(s, 9, 4, {QStringLiteral("x"), QStringLiteral("y")}),
        "7/9/4/72|Show=x|Show=y");
    row("73 PlaybackListMap", Message::createPlaybackListMap(s, 9, 4), "7/9/4/73");
    row("74 PlaybackListMapReply", Message::createPlaybackListMapReply(s, 9, 4, QStringLiteral("m")),
        "7/9/4/74|Map=m");
    row("75 PlaybackSetPath", Message::createPlaybackSetPath(s, 9, 4, QStringLiteral("/p")), "7/9/4/75|Path=/p");
    row("76 PlaybackSetRate", Message::createPlaybackSetRate(s, 0, 1, 2.5), "7/0/1/76|Rate=2.5");
    // Rates carry six significant digits, so 1/3 is written as 0.333333 and reading it back does
    // not restore the exact double. Larger values switch to exponent form, as the next row shows:
    // 1234567 becomes 1.23457e+06, which is 1234570.
    row("76 PlaybackSetRate third", Message::createPlaybackSetRate(s, 0, 1, 1.0 / 3), "7/0/1/76|Rate=0.333333");
    row("76 PlaybackSetRate large", Message::createPlaybackSetRate(s, 0, 1, 1234567.0),
        "7/0/1/76|Rate=1.23457e+06");
    row("77 PlaybackGetRate", Message::createPlaybackGetRate(s, 9, 4), "7/9/4/77");
    row("78 PlaybackGetRateReply", Message::createPlaybackGetRateReply(s, 9, 4, -0.5), "7/9/4/78|Rate=-0.5");
    row("79 PlaybackListEffects", Message::createPlaybackListEffects(s, 9, 4), "7/9/4/79");
    row("80 PlaybackListEffectsReply",
        Message::createPlaybackListEffectsReply(s, 9, 4, {QStringLiteral("e1"), QStringLiteral("e2")},
                                                {QStringLiteral("v1"), QStringLiteral("v2")}),
        "7/9/4/80|Effect{Name=e1,Version=v1}|Effect{Name=e2,Version=v2}");
    // Names drive the list and versions are matched by position. With two names and one version,
    // the second effect is still written, with an empty Version, and the missing entry must not be
    // read past the end of the list.
    row("80 PlaybackListEffectsReply short versions",
        Message::createPlaybackListEffectsReply(s, 9, 4, {QStringLiteral("e1"), QStringLiteral("e2")},
                                                {QStringLiteral("v1")}),
        "7/9/4/80|Effect{Name=e1,Version=v1}|Effect{Name=e2,Version=}");
    row("81 PlaybackCurrentShow", Message::createPlaybackCurrentShow(s, 9, 4), "7/9/4/81");
    row("82 PlaybackCurrentShowReply", Message::createPlaybackCurrentShowReply(s, 9, 4, QStringLiteral("c")),
        "7/9/4/82|Show=c");
    // 4294967295 is the largest value that fits in 32 bits, so it must pass through unchanged.
    // Compare the row for numbers beyond 32 bits, where the cut begins.
    row("83 PlaybackSetRegion", Message::createPlaybackSetRegion(s, 9, 4, 4294967295UL),
        "7/9/4/83|Region=4294967295");
    row("84 PlaybackGetRegion", Message::createPlaybackGetRegion(s, 9, 4), "7/9/4/84");
    row("85 PlaybackGetRegionReply", Message::createPlaybackGetRegionReply(s, 9, 4, 3), "7/9/4/85|Region=3");
    row("86 PlaybackGetDroppedFrames", Message::createPlaybackGetDroppedFrames(s, 9, 4), "7/9/4/86");
    row("87 PlaybackGetDroppedFramesReply", Message::createPlaybackGetDroppedFramesReply(s, 9, 4, 17),
        "7/9/4/87|Dropped=17");
    row("88 PlaybackLoadGamma", Message::createPlaybackLoadGamma(s, 9, 4, QStringLiteral("g.txt")),
        "7/9/4/88|Gamma=g.txt");
    row("90 Status", Message::createStatus(s, QStringLiteral("all well")), "7/0/0/90|Log=all well");
    // The markup characters are passed in raw. The expected text shows them unescaped because it
    // holds the decoded value; the trip through toString() and the reader in builders() proves
    // that they are escaped on the way out.
    row("91 Error", Message::createError(s, QStringLiteral("a & b < c")), "7/0/0/91|Log=a & b < c");
    row("100 SetSerialPort", Message::createSetSerialPort(s, 9, 4, port), "7/9/4/100|Port=/dev/ttyS0");
    row("106 ListSchedule", Message::createListSchedule(s, 9, 4), "7/9/4/106");
    // Dates appear in Qt's default text form, with English day and month names, no leading zero on
    // the day and the year at the end: 5 March 2024, 07:08:09 becomes Tue Mar 5 07:08:09 2024.
    ScheduleItem sch;
    sch.name = QStringLiteral("Nightly");
    sch.dtstart = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9));
    sch.rrule = QStringLiteral("FREQ=DAILY");
    sch.nextFire = QDateTime(QDate(2024, 3, 6), QTime(7, 8, 9));
    sch.triggerID = 12;
    row("107 ListScheduleReply", Message::createListScheduleReply(s, 9, 4, {sch}),
        "7/9/4/107|ScheduleItem{Name=Nightly,dtstart=Tue Mar 5 07:08:09 2024,rrule=FREQ=DAILY,"
        "NextFire=Wed Mar 6 07:08:09 2024,TriggerID=12}");
    row("110 ReloadConfig", Message::createReloadConfig(s, 4, QStringLiteral("c.xml")),
        "7/0/4/110|Config=c.xml");
    row("111 Stop", Message::createStop(s), "7/0/0/111");
    row("112 Pause", Message::createPause(s, true), "7/0/0/112|Pause=True");
    row("113 Hold", Message::createHold(s), "7/0/0/113");
    row("120 ListConnections", Message::createListConnections(s, 4), "7/0/4/120");
    // The two numbers test opposite needs: type -1 must stay signed, while the unique ID
    // 4000000000 lies above 2147483647 and would come out negative if it passed through a signed
    // 32-bit integer.
    ConnectionDefinition c;
    c.name = QStringLiteral("Playback");
    c.type = -1;
    c.connectionID = 3;
    c.uniqueID = 4000000000UL;
    row("121 ListConnectionsReply", Message::createListConnectionsReply(s, 9, 4, {c}),
        "7/9/4/121|Connection{Name=Playback,Type=-1,ConnectionID=3,UniqueID=4000000000}");
    row("122 GetFtp", Message::createGetFtp(s, 4), "7/0/4/122");
    row("123 GetFtpReply",
        Message::createGetFtpReply(s, 9, 4, QStringLiteral("u"), QStringLiteral("pw"), QStringLiteral("/f"),
                                   QStringLiteral("/b")),
        "7/9/4/123|FtpUser=u|FtpPassword=pw|FtpPath=/f|BasePath=/b");
    row("124 GetDate", Message::createGetDate(s, 4), "7/0/4/124");
    row("125 GetDateReply", Message::createGetDateReply(s, 9, 4, QStringLiteral("d")), "7/9/4/125|Date=d");
}

void TestMessage::builders()
{
    QFETCH(QDomDocument, doc);
    QFETCH(QString, expected);
    QCOMPARE(describe(doc), expected);
    // What is written reads back through the message reader unchanged.
    QDomDocument reread;
    // toString() adds line breaks and indentation between the elements. The comparison after it
    // holds only because the reader drops that layout while keeping empty field values.
    QVERIFY(Message::parseDocument(doc.toString(), reread));
    QCOMPARE(describe(reread), expected);
}

void TestMessage::frameLengths_data()
{
    QTest::addColumn<QDomDocument>("doc");
    QTest::addColumn<int>("characters");
    // A ten-digit sender number, so the sizes below include a long ID. Each digit counts, and in
    // Register the number appears twice.
    const unsigned long s = 3165301692UL;
    QTest::newRow("Register") << Message::createRegister(s, QStringLiteral("Zelm Tool"), ConnectionType(3)) << 254;
    // The 182 characters are the doctype line (20), the Envelope tags (23), the Header tags (21),
    // SenderID (34), TargetID (25), RequestID (27), Command (23) and an empty Body (9), line
    // breaks included. GetVersion is one longer for its two-digit command, Hold two longer for
    // three digits.
    QTest::newRow("HeartbeatReply") << Message::createHeartbeatReply(s) << 182;
    QTest::newRow("Hold") << Message::createHold(s) << 184;
    QTest::newRow("GetVersion") << Message::createGetVersion(s, 0, 1) << 183;
}

// The text form is the toolkit's DOM writer's; the peer sees these sizes.
void TestMessage::frameLengths()
{
    QFETCH(QDomDocument, doc);
    QFETCH(int, characters);
    QCOMPARE(int(doc.toString().size()), characters);
}

void TestMessage::envelope()
{
    QDomDocument doc(QStringLiteral("document"));
    // addEnvelope() builds the header inside the given document and returns the Body element,
    // still empty, to which a builder then appends its fields.
    QDomElement body = Message::addEnvelope(doc, 7, 0, 1, 13);
    QCOMPARE(body.tagName(), QStringLiteral("Body"));
    QVERIFY(!body.hasChildNodes());
    QCOMPARE(describe(doc), QStringLiteral("7/0/1/13"));
    // A null string still creates the element. Skipping it would make an empty field look the same
    // to the receiver as one that was never sent.
    Message::appendTextNode(doc, body, QStringLiteral("Field"), QString());
    QCOMPARE(describe(doc), QStringLiteral("7/0/1/13|Field="));
}

void TestMessage::textForm()
{
    QDomDocument doc = Message::createGetVersionReply(7, 0, 1, QStringLiteral("v"));
    // The complete text is fixed here, with its doctype, one blank of indentation per level and a
    // line break after the last tag. The sizes in frameLengths() depend on this same layout.
    QCOMPARE(doc.toString(), QStringLiteral("<!DOCTYPE document>\n<Envelope>\n <Header>\n  <SenderID>7</SenderID>\n"
                                            "  <TargetID>0</TargetID>\n  <RequestID>1</RequestID>\n"
                                            "  <Command>14</Command>\n </Header>\n <Body>\n"
                                            "  <Version>v</Version>\n </Body>\n</Envelope>\n"));
}

void TestMessage::parseHeader_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("bodyTag");
    QTest::newRow("plain") << "<Envelope><Header><SenderID>7</SenderID><TargetID>0</TargetID>"
                              "<RequestID>1</RequestID><Command>13</Command></Header><Body/></Envelope>"
                           << true << "7/0/1/13" << "Body";
    // The header numbers are found even when they sit in Body and there is no Header element, so
    // parseHeader() must not insist on one fixed place.
    QTest::newRow("inside Body") << "<Envelope><Body><SenderID>7</SenderID><TargetID>8</TargetID>"
                                    "<RequestID>1</RequestID><Command>14</Command></Body></Envelope>"
                                 << true << "7/8/1/14" << "Body";
    // A command that is not a number reads as 0 and parsing still succeeds. Success therefore
    // means that the elements exist, not that their contents are valid. Without a Body element,
    // the returned element is null and its tag name empty.
    QTest::newRow("command no number") << "<E><SenderID>7</SenderID><TargetID>8</TargetID>"
                                          "<RequestID>1</RequestID><Command>x</Command></E>"
                                       << true << "7/8/1/0" << "";
    // 4294967296 is 2^32, one above the 32-bit range, and reads as 0 instead of being cut or
    // clamped. The negative request number becomes 0 as well.
    QTest::newRow("32-bit overflow reads 0") << "<E><SenderID>4294967296</SenderID><TargetID>8</TargetID>"
                                                "<RequestID>-1</RequestID><Command>4</Command></E>"
                                             << true << "0/8/0/4" << "";
    // With Command missing, the first three numbers are already filled in when the call fails,
    // while the command keeps its starting 99. With SenderID missing, as in the next row, nothing
    // is stored. A caller must not use the outputs after false.
    QTest::newRow("no Command") << "<E><SenderID>7</SenderID><TargetID>8</TargetID><RequestID>1</RequestID></E>"
                                << false << "7/8/1/99" << "";
    QTest::newRow("no SenderID") << "<E><TargetID>8</TargetID><RequestID>1</RequestID><Command>4</Command></E>"
                                 << false << "99/99/99/99" << "";
}

void TestMessage::parseHeader()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(QString, header);
    QFETCH(QString, bodyTag);
    QDomDocument doc;
    QVERIFY(Message::parseDocument(xml, doc));
    // 99 occurs in none of the XML rows, so an output that still holds it was not written by
    // parseHeader().
    unsigned long s = 99, t = 99, r = 99, c = 99;
    QDomElement body;
    QCOMPARE(Message::parseHeader(doc, s, t, r, c, body), ok);
    QCOMPARE(QStringLiteral("%1/%2/%3/%4").arg(s).arg(t).arg(r).arg(c), header);
    if (ok)
        QCOMPARE(body.tagName(), bodyTag);
}

void TestMessage::getValueByName()
{
    QDomDocument doc;
    // A occurs twice and the first one wins, giving 1 and not 3. C exists one level down, inside
    // B, and must not be found from Body.
    QVERIFY(Message::parseDocument(QStringLiteral("<Body><A>1</A><B><C>2</C></B><A>3</A><E/></Body>"), doc));
    QDomElement body = doc.documentElement();
    QCOMPARE(Message::getValueByName(body, QStringLiteral("A")), QStringLiteral("1"));
    QVERIFY(Message::getValueByName(body, QStringLiteral("C")).isNull());  // direct children only
    QVERIFY(Message::getValueByName(body, QStringLiteral("Z")).isNull());
    QVERIFY(Message::getValueByName(body, QStringLiteral("E")).isEmpty());
}

void TestMessage::transitionTypes()
{
    QCOMPARE(Message::convertTransitionType(Snap), QStringLiteral("Snap"));
    QCOMPARE(Message::convertTransitionType(CrossFade), QStringLiteral("CrossFade"));
    QCOMPARE(Message::convertTransitionType(FadeToBlack), QStringLiteral("FadeToBlack"));
    // A value outside the three known types is written as Snap. The other direction has the same
    // fallback: unknown or empty names read as Snap, and matching is case-sensitive, so crossfade
    // is not CrossFade.
    QCOMPARE(Message::convertTransitionType(TransitionType(5)), QStringLiteral("Snap"));
    QCOMPARE(Message::convertFromTransitionType(QStringLiteral("CrossFade")), CrossFade);
    QCOMPARE(Message::convertFromTransitionType(QStringLiteral("FadeToBlack")), FadeToBlack);
    QCOMPARE(Message::convertFromTransitionType(QStringLiteral("crossfade")), Snap);
    QCOMPARE(Message::convertFromTransitionType(QString()), Snap);
}

void TestMessage::listBuildersEmpty()
{
    // An empty list leaves the body without any elements, not with one blank entry, so a receiver
    // that counts the entries gets zero.
    QCOMPARE(describe(Message::createPlaybackListShowsReply(7, 9, 4, {})), QStringLiteral("7/9/4/72"));
    QCOMPARE(describe(Message::createListEventsReply(7, 9, 4, {})), QStringLiteral("7/9/4/58"));
    QCOMPARE(describe(Message::createPlaybackListEffectsReply(7, 9, 4, {}, {})), QStringLiteral("7/9/4/80"));
    QCOMPARE(describe(Message::createListScheduleReply(7, 9, 4, {})), QStringLiteral("7/9/4/107"));
    QCOMPARE(describe(Message::createListConnectionsReply(7, 9, 4, {})), QStringLiteral("7/9/4/121"));
}

void TestMessage::readerWhitespace_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("children");
    QTest::addColumn<QString>("portText");
    // Blank text is kept when it is the sole content of an element, so a field holding one space
    // survives. The line breaks around Port are layout and leave no child nodes, hence one child.
    QTest::newRow("lone blank kept") << "<Body>\n <Port> </Port>\n</Body>" << 1 << " ";
    QTest::newRow("empty") << "<Body><Port></Port></Body>" << 1 << "";
    QTest::newRow("text with blanks") << "<Body><Port> a b </Port></Body>" << 1 << " a b ";
    QTest::newRow("layout dropped") << "<Body>\n  <Port>p</Port>\n  <X>y</X>\n</Body>" << 2 << "p";
    QTest::newRow("entities") << "<Body><Port>x &amp; &lt;y&gt; &#65;</Port></Body>" << 1 << "x & <y> A";
    QTest::newRow("CDATA") << "<Body><Port><![CDATA[<raw>]]></Port></Body>" << 1 << "<raw>";
    // The reference decodes to a blank between two literal ones, and the value must be all three.
    // Handling the pieces separately could lose some of them.
    QTest::newRow("blank run split by a reference") << "<Body><Port> &#32; </Port></Body>" << 1 << "   ";
    // The comment splits the text in two. The blank before it stands alone and is dropped, while
    // the one after a belongs to a run with other characters and stays, giving an a and one blank.
    QTest::newRow("blank beside text kept") << "<Body><Port> <!--c-->a </Port></Body>" << 1 << "a ";
    // The two children are the comment and Port. Comments count as nodes here, while the line
    // breaks around them are gone.
    QTest::newRow("blank beside a comment dropped") << "<Body>\n<!--c-->\n<Port>p</Port></Body>" << 2 << "p";
}

void TestMessage::readerWhitespace()
{
    QFETCH(QString, xml);
    QFETCH(int, children);
    QFETCH(QString, portText);
    QDomDocument doc;
    QVERIFY(Message::parseDocument(xml, doc));
    QDomElement body = doc.documentElement();
    QCOMPARE(body.childNodes().count(), children);
    QCOMPARE(Message::getValueByName(body, QStringLiteral("Port")), portText);
}

void TestMessage::readerErrors()
{
    QDomDocument doc;
    QString msg;
    int line = 0;
    int column = 0;
    // The mismatched end tag is on the second line, so the reported line must be 2. The position
    // arguments are optional, as the calls below show by passing just the message.
    QVERIFY(!Message::parseDocument(QStringLiteral("<a>\n<b></a>"), doc, &msg, &line, &column));
    QVERIFY(!msg.isEmpty());
    QCOMPARE(line, 2);
    QVERIFY(!Message::parseDocument(QString(), doc, &msg));
    QVERIFY(!Message::parseDocument(QStringLiteral("hello"), doc, &msg));
    QVERIFY(!Message::parseDocument(QStringLiteral("<a/><b/>"), doc, &msg));
}

void TestMessage::readerLimits_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("error");  // empty: the document is read
    // Builds exactly depth elements inside one another around a single text, so 64 and 65 sit on
    // either side of the nesting limit.
    const auto nested = [](int depth) {
        return QStringLiteral("<a>").repeated(depth) + QStringLiteral("x") + QStringLiteral("</a>").repeated(depth);
    };
    // Attribute names are numbered because XML forbids repeating a name within one tag. Each value
    // is itself an equals sign, so 64 attributes contain 128 of them, and a check that merely
    // counted the signs would wrongly refuse the 64 row.
    const auto attributes = [](int count) {
        QString tag = QStringLiteral("<a");
        for (int n = 0; n < count; ++n)
            tag += QStringLiteral(" b%1=\"=\"").arg(n);
        return tag + QStringLiteral("/>");
    };
    QTest::newRow("64 levels") << nested(64) << QString();
    QTest::newRow("65 levels") << nested(65) << "Elements nested too deeply";
    QTest::newRow("20000 levels") << nested(20000) << "Elements nested too deeply";
    QTest::newRow("64 attributes") << attributes(64) << QString();
    QTest::newRow("65 attributes") << attributes(65) << "Too many attributes";
    // Puts 200 equals signs each into text, a comment, a CDATA section and a processing
    // instruction. None of them belongs to an attribute, so the attribute limit must not apply.
    QTest::newRow("equals in text and comments")
        << QStringLiteral("<a>%1<!--%1--><![CDATA[%1]]><?p %1?></a>").arg(QString(200, QLatin1Char('=')))
        << QString();
    QTest::newRow("plain doctype") << "<!DOCTYPE document>\n<Envelope/>" << QString();
    QTest::newRow("internal subset") << "<!DOCTYPE d [<!ENTITY e \"xxxx\">]>\n<a>&e;&e;</a>"
                                     << "Internal DTD subsets are not accepted";
    QTest::newRow("attribute defaults") << "<!DOCTYPE d [<!ATTLIST a x CDATA \"1\">]><a/>"
                                        << "Internal DTD subsets are not accepted";
    // The square bracket is part of a quoted identifier and does not open an internal subset, so
    // the doctype check has to take quotes into account.
    QTest::newRow("bracket in a quoted system id") << "<!DOCTYPE d SYSTEM \"a[b\"><a/>" << QString();
    // The node budget: 400,000 nodes are read, one more is refused, whether
    // the nodes are elements, texts, comments or the like. Blank layout
    // between elements and end tags are no nodes.
    const auto elements = [](int count, const QString &each) {
        // The root element uses one node of the budget, hence count - 1 copies. For 400000 that is
        // the root plus 399999 elements.
        return QStringLiteral("<a>") + each.repeated(count - 1) + QStringLiteral("</a>");
    };
    QTest::newRow("400,000 nodes") << elements(400000, QStringLiteral("<b/>")) << QString();
    QTest::newRow("400,001 nodes") << elements(400001, QStringLiteral("<b/>")) << "Too many nodes";
    QTest::newRow("400,000 nodes, layout between") << elements(400000, QStringLiteral("\n <b></b>")) << QString();
    QTest::newRow("400,001 nodes from the second line")
        << QStringLiteral("<a>\n") + QStringLiteral("<b/>").repeated(400000) + QStringLiteral("</a>") << "Too many nodes";
    // Each copy adds two nodes, an element and a text. 200000 copies make 400000, and the root
    // brings the total to 400001.
    QTest::newRow("400,001 nodes, texts") << elements(200001, QStringLiteral("<b/>t")) << "Too many nodes";
    QTest::newRow("400,001 nodes, comments") << elements(400001, QStringLiteral("<!---->")) << "Too many nodes";
    QTest::newRow("400,001 nodes, instructions") << elements(400001, QStringLiteral("<?p?>")) << "Too many nodes";
    // 4194304 copies of a four-character element make 16777216 characters. The nesting is shallow
    // and there are no attributes, so the node budget is what must stop it.
    QTest::newRow("16 MiB of empty elements")
        << QStringLiteral("<Envelope><Header><Command>6</Command></Header><Body>%1</Body></Envelope>")
               .arg(QStringLiteral("<a/>").repeated(4 * 1024 * 1024))
        << "Too many nodes";
}

// Whatever a peer sends, reading stays bounded in time, memory and stack.
void TestMessage::readerLimits()
{
    QFETCH(QString, xml);
    QFETCH(QString, error);
    QDomDocument doc;
    QString msg;
    int line = 0;
    int column = 0;
    // An empty error column stands for success, so one comparison covers accepted and refused rows
    // alike.
    QCOMPARE(Message::parseDocument(xml, doc, &msg, &line, &column), error.isEmpty());

    // The connection screens 8-bit text before decoding it: the same outcome
    // and, for a refusal, the same text and place.
    const QByteArray latin1 = xml.toLatin1();
    QDomDocument fromBytes;
    QString bytesMsg;
    int bytesLine = 0;
    int bytesColumn = 0;
    QCOMPARE(MessageReader::parseLatin1Document(latin1, fromBytes, &bytesMsg, &bytesLine, &bytesColumn),
             error.isEmpty());
    if (error.isEmpty()) {
        // For accepted rows, the two trees are compared through their full text. No error exists
        // to compare, so the test ends here.
        QCOMPARE(fromBytes.toString(), doc.toString());
        return;
    }
    QCOMPARE(msg, error);
    QVERIFY(line >= 1);
    // A refused document must leave no partial tree behind, so that a caller cannot mistake the
    // beginning of a message for the whole.
    QVERIFY(doc.documentElement().isNull());
    QCOMPARE(bytesMsg, msg);
    QCOMPARE(bytesLine, line);
    QCOMPARE(bytesColumn, column);
}

void TestMessage::maskSecrets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    // The mask is eight asterisks whatever the length of the secret: six letters here and one
    // letter in the row named two give the same result, so the length is not revealed.
    QTest::newRow("element") << "<FtpUser>u</FtpUser><FtpPassword>secret</FtpPassword>"
                             << "<FtpUser>u</FtpUser><FtpPassword>********</FtpPassword>";
    // Without a closing tag, everything up to the end of the text is masked, since nothing shows
    // where the password stops.
    QTest::newRow("unclosed") << "<FtpPassword>secret and more" << "<FtpPassword>********";
    QTest::newRow("two") << "<FtpPassword>a</FtpPassword><FtpPassword>b</FtpPassword>"
                         << "<FtpPassword>********</FtpPassword><FtpPassword>********</FtpPassword>";
    // The tag name must match as a whole. FtpPasswordHint merely begins with the same letters and
    // keeps its text.
    QTest::newRow("other element untouched") << "<FtpPasswordHint>h</FtpPasswordHint>"
                                             << "<FtpPasswordHint>h</FtpPasswordHint>";
    QTest::newRow("blanks in the tags") << "<FtpPassword a='1'>s</FtpPassword >x"
                                        << "<FtpPassword a='1'>********</FtpPassword >x";
    // The opening tag has no closing bracket, so no content has begun and the text stays as it is.
    QTest::newRow("open tag never ends") << "a<FtpPassword b" << "a<FtpPassword b";
    QTest::newRow("no text") << "" << "";
}

void TestMessage::maskSecrets()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(Message::maskSecrets(text), masked);
}

// Texts quoted in reports come from the peer: masking must stay linear.
void TestMessage::maskSecretsHostile()
{
    // 200000 openings of 13 characters make 2.6 million characters without a closing bracket.
    // Searching to the end again from each opening would take about 260 billion character steps;
    // once no bracket is found, the search must stop for good.
    const QString opens = QStringLiteral("<FtpPassword ").repeated(200000);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(Message::maskSecrets(opens), opens);
    // The first opening has no end tag, so its mask runs to the end and swallows the other 199999
    // openings. Exactly one masked element remains.
    const QString unclosed = QStringLiteral("<FtpPassword>s").repeated(200000);
    QCOMPARE(Message::maskSecrets(unclosed), QStringLiteral("<FtpPassword>********"));
    // One clock covers both calls. The five seconds leave ample room for a linear pass on a slow
    // machine, while quadratic work would overrun them.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestMessage)
#include "tst_message.moc"
