#ifndef ZELM_CHOICEDIALOGLAYOUT_H
#define ZELM_CHOICEDIALOGLAYOUT_H

#include <QSize>
#include <QString>

class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The layout scheme the choice dialogs share: a vertical box layout
// holding the dialog's rows, the last of them a spacer followed by the
// OK and Cancel buttons. Each form builds its own rows in between.
namespace ChoiceDialogLayout {

inline constexpr int Margin = 11;
inline constexpr int Spacing = 6;

// Names the dialog (className unless name is given), sets its modality and
// size grip and returns its outer layout, named "<className>Layout".
QVBoxLayout *setUp(QDialog *dialog, const QString &name, const QString &className, bool modal);

// A row of the scheme's spacing, not yet added to any layout.
template <class RowLayout>
RowLayout *newRow(const QString &objectName)
{
    auto *row = new RowLayout;
    row->setObjectName(objectName);
    row->setSpacing(Spacing);
    return row;
}

// Adds the last row: a spacer, OK (the default button) and Cancel, which
// accept and reject the dialog.
void addButtonRow(QDialog *dialog, QVBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel);

// Sets the texts of the OK and Cancel buttons. Their '&' stays in the
// text but gives no Alt shortcut: these dialogs have none.
void setButtonTexts(QPushButton *ok, const QString &okText, QPushButton *cancel,
                    const QString &cancelText);

// Adds the row of a one-choice dialog: the label "textLabel1" and a
// read-only combo box named comboName that takes the remaining width.
void addComboRow(QDialog *dialog, QVBoxLayout *layout, QLabel *&label, QComboBox *&combo,
                 const QString &comboName);

// Gives the dialog the larger of its minimum size hint and designSize.
void resizeToDesign(QDialog *dialog, const QSize &designSize);

} // namespace ChoiceDialogLayout

#endif
