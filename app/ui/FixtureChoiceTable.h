#ifndef ZELM_FIXTURECHOICETABLE_H
#define ZELM_FIXTURECHOICETABLE_H

#include <QStringList>
#include <QTableWidget>

class QStringListModel;

// A table whose cells each choose one entry of a list shared by all cells
// (the fixture templates of a supply template's slots). A cell stores only
// the index of its choice and shows that entry's text; a single combo box
// is made on demand for the cell being edited, over the one shared list
// model, so a table of thousands of cells over a thousand names stays
// cheap to build. A cell without a choice item holds nothing and cannot be
// edited.
class FixtureChoiceTable : public QTableWidget
{
    Q_OBJECT
public:
    explicit FixtureChoiceTable(QWidget *parent = nullptr);
    ~FixtureChoiceTable() override;

    // The entries every cell chooses from. Existing cells keep their index.
    void setChoices(const QStringList &choices);
    QStringList choices() const;
    int choiceCount() const;
    QString choiceText(int choice) const;
    QStringListModel *choiceModel() const { return m_model; }

    // Puts a choice item showing entry choice (entry 0 when out of range)
    // in the cell; emits nothing.
    void setChoiceItem(int row, int column, int choice);
    // The cell's chosen index, -1 when the cell holds no choice item.
    int currentChoice(int row, int column) const;

    // A choice made by the user in the cell: stored, and valueChanged()
    // emitted when it differs from the cell's choice. False when the cell
    // holds no choice item or choice is out of range.
    bool chooseInCell(int row, int column, int choice);

Q_SIGNALS:
    // The user chose another entry in the cell.
    void valueChanged(int row, int column);

private:
    QStringListModel *m_model;
};

#endif
