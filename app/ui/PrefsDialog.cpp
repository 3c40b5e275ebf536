/*
 * Loads the colours, switches and autosave interval from the settings and holds edits in memory
 * until handleOk() stores them. Colours live in members, because the frames only display them; the
 * switches and the interval live in their widgets alone. Each colour slot hands its own member to
 * getColor(), which changes it in place, and then updateFrames() paints the frames from the
 * members. A new colour therefore needs a member, a read, a slot, a default in resetColors(), a
 * write and a frame.
 */
#include "PrefsDialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QSpinBox>

#include "DialogSeam.h"
#include "ZelmSettings.h"

namespace {
// The settings hold the interval in milliseconds and the spin box shows minutes: a stored 300000
// is shown as 5 and written back as 300000.
constexpr int MsPerMinute = 60000;

QString key(const char *k)
{
    return QString::fromLatin1(k);
}

QColor defaultColor(const char *name)
{
    return QColor(QString::fromLatin1(name));
}
} // namespace

PrefsDialog::PrefsDialog(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags fl)
    : PrefsDialogBase(parent, name, modal, fl)
{
    using namespace ZelmSettings;
    const std::unique_ptr<QSettings> settings = ZelmSettings::open();
    // A stored text that is no colour counts as absent: the default shows,
    // and OK does not write black back over it.
    m_selColor = readColor(*settings, key(SelColor), defaultColor(DefaultSelColor));
    m_firstColor = readColor(*settings, key(FirstColor), defaultColor(DefaultFirstColor));
    m_lastColor = readColor(*settings, key(LastColor), defaultColor(DefaultLastColor));
    m_nodeColor = readColor(*settings, key(NodeColor), defaultColor(DefaultNodeColor));
    m_regionColor = readColor(*settings, key(RegionColor), defaultColor(DefaultRegionColor));
    m_canvasColor = readColor(*settings, key(CanvasColor), defaultColor(DefaultCanvasColor));
    m_backgroundColor =
        readColor(*settings, key(BackgroundColor), defaultColor(DefaultBackgroundColor));

    m_repaintBox->setChecked(readBool(*settings, key(RepaintMap), true));
    m_autoBox->setChecked(readBool(*settings, key(EnableAutosave), true));
    // Whole minutes; the spin box keeps the value within its range.
    m_autoSpin->setValue(readInt(*settings, key(AutosaveMS), DefaultAutosaveMS) / MsPerMinute);
    // Called directly because setChecked() signals only a change: if the box already had the
    // stored state, the spin box and labels would not be brought in line with it.
    autoSaveStateChanged(m_autoBox->checkState());
    m_toolTipsBox->setChecked(readBool(*settings, key(EnableToolTips), true));

    updateFrames();
}

void PrefsDialog::getColor(QColor &colour)
{
    // The current colour goes in as the starting choice. The reference is written only for a valid
    // result, so the caller can refresh the frames without asking whether anything was picked.
    const QColor chosen = DialogSeam::current()->getColor(this, colour);
    if (chosen.isValid())
        colour = chosen;
}

void PrefsDialog::setSelColor()
{
    getColor(m_selColor);
    updateFrames();
}

void PrefsDialog::setFirstColor()
{
    getColor(m_firstColor);
    updateFrames();
}

void PrefsDialog::setLastColor()
{
    getColor(m_lastColor);
    updateFrames();
}

void PrefsDialog::setNodeColor()
{
    getColor(m_nodeColor);
    updateFrames();
}

void PrefsDialog::setRegionColor()
{
    getColor(m_regionColor);
    updateFrames();
}

void PrefsDialog::setCanvasColor()
{
    getColor(m_canvasColor);
    updateFrames();
}

void PrefsDialog::setBackgroundColor()
{
    getColor(m_backgroundColor);
    updateFrames();
}

// Touches the members and frames only. The stored colours stay as they are until handleOk() runs,
// and the check boxes and interval are not reset.
void PrefsDialog::resetColors()
{
    using namespace ZelmSettings;
    m_selColor = defaultColor(DefaultSelColor);
    m_firstColor = defaultColor(DefaultFirstColor);
    m_lastColor = defaultColor(DefaultLastColor);
    m_nodeColor = defaultColor(DefaultNodeColor);
    m_regionColor = defaultColor(DefaultRegionColor);
    m_canvasColor = defaultColor(DefaultCanvasColor);
    m_backgroundColor = defaultColor(DefaultBackgroundColor);
    updateFrames();
}

void PrefsDialog::autoSaveStateChanged(int)
{
    // Reads the box instead of the argument, so the constructor and the signal take the same path.
    const bool on = m_autoBox->isChecked();
    m_autoSpin->setEnabled(on);
    m_autoLabel1->setEnabled(on);
    m_autoLabel2->setEnabled(on);
}

void PrefsDialog::handleOk()
{
    using namespace ZelmSettings;
    // The settings object is local to this slot; QSettings writes out pending changes when it is
    // destroyed on return.
    const std::unique_ptr<QSettings> settings = ZelmSettings::open();
    // QColor::name() gives the "#rrggbb" form, so an alpha value is not stored.
    settings->setValue(key(SelColor), m_selColor.name());
    settings->setValue(key(FirstColor), m_firstColor.name());
    settings->setValue(key(LastColor), m_lastColor.name());
    settings->setValue(key(NodeColor), m_nodeColor.name());
    settings->setValue(key(RegionColor), m_regionColor.name());
    settings->setValue(key(CanvasColor), m_canvasColor.name());
    settings->setValue(key(BackgroundColor), m_backgroundColor.name());
    settings->setValue(key(RepaintMap), m_repaintBox->isChecked());
    settings->setValue(key(EnableAutosave), m_autoBox->isChecked());
    // Only whole minutes survive: a stored 90000 is divided down to 1 and comes back from here as
    // 60000, provided the spin box's range admits 1.
    settings->setValue(key(AutosaveMS), m_autoSpin->value() * MsPerMinute);
    settings->setValue(key(EnableToolTips), m_toolTipsBox->isChecked());
}

void PrefsDialog::updateFrames()
{
    fill(m_selFrame, m_selColor);
    fill(m_firstFrame, m_firstColor);
    fill(m_lastFrame, m_lastColor);
    fill(m_nodeFrame, m_nodeColor);
    fill(m_regionFrame, m_regionColor);
    fill(m_canvasFrame, m_canvasColor);
    fill(m_backgroundFrame, m_backgroundColor);
}

void PrefsDialog::fill(QFrame *frame, const QColor &colour)
{
    // Works on a copy of the frame's palette, so that the other colour roles keep their values
    // when it is set back.
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, colour);
    frame->setPalette(palette);
}
