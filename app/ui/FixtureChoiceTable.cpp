#include "FixtureChoiceTable.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

namespace {

constexpr int ChoiceItemType = QTableWidgetItem::UserType + 1;
constexpr int ChoiceRole = Qt::UserRole;

// A cell that holds only the index of its choice; its text is looked up in
// the table's shared list, so no cell keeps a copy of the names.
class ChoiceItem : public QTableWidgetItem
{
public:
    explicit ChoiceItem(int choice) : QTableWidgetItem(ChoiceItemType)
    {
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
        QTableWidgetItem::setData(ChoiceRole, choice);
    }

    int choice() const { return QTableWidgetItem::data(ChoiceRole).toInt(); }

    QVariant data(int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            const auto *table = qobject_cast<const FixtureChoiceTable *>(tableWidget());
            return table ? table->choiceText(choice()) : QString();
        }
        return QTableWidgetItem::data(role);
    }

    QTableWidgetItem *clone() const override { return new ChoiceItem(choice()); }
};

// Draws each choice cell as a closed combo box and makes the one combo box
// editor, over the shared model, for the cell being edited.
class ChoiceDelegate : public QStyledItemDelegate
{
public:
    explicit ChoiceDelegate(FixtureChoiceTable *table) : QStyledItemDelegate(table), m_table(table)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        if (m_table->currentChoice(index.row(), index.column()) < 0)
            return nullptr;
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("choice editor"));
        combo->setEditable(false);
        combo->setModel(m_table->choiceModel());
        combo->setCurrentIndex(m_table->currentChoice(index.row(), index.column()));
        // Connected after the initial index: only the user's choices count.
        // The editor is closed before the choice is reported, so a slot
        // that rebuilds the table never deletes an editor in mid-use.
        auto *self = const_cast<ChoiceDelegate *>(this);
        const QPersistentModelIndex at(index);
        connect(combo, &QComboBox::currentIndexChanged, self, [self, combo, at](int choice) {
            // An editor already released (its row removed, the shared
            // list reset under it) reports nothing.
            if (!at.isValid() || choice < 0 || self->m_table->indexWidget(at) != combo)
                return;
            const int row = at.row(), column = at.column();
            emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
            self->m_table->chooseInCell(row, column, choice);
        });
        return combo;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(m_table->currentChoice(index.row(), index.column()));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // Every change of the editor's index is taken at once (above); this
        // only repeats it when the view commits on leaving the editor.
        m_table->chooseInCell(index.row(), index.column(),
                              static_cast<QComboBox *>(editor)->currentIndex());
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (m_table->currentChoice(index.row(), index.column()) < 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const QString text = cell.text;
        cell.text.clear();
        const QWidget *widget = cell.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

        QStyleOptionComboBox box;
        box.initFrom(m_table);
        box.rect = option.rect.adjusted(1, 1, -1, -1);
        box.currentText = text;
        box.editable = false;
        box.frame = true;
        style->drawComplexControl(QStyle::CC_ComboBox, &box, painter, widget);
        style->drawControl(QStyle::CE_ComboBoxLabel, &box, painter, widget);
    }

private:
    FixtureChoiceTable *m_table;
};

} // namespace

FixtureChoiceTable::FixtureChoiceTable(QWidget *parent)
    : QTableWidget(parent), m_model(new QStringListModel(this))
{
    m_model->setObjectName(QStringLiteral("choice model"));
    setItemDelegate(new ChoiceDelegate(this));
    // A click on a cell shows its choice at once, as the combo cells did;
    // programmatic row selection opens no editor.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (currentChoice(index.row(), index.column()) >= 0)
            edit(index);
    });
}

FixtureChoiceTable::~FixtureChoiceTable() = default;

void FixtureChoiceTable::setChoices(const QStringList &choices)
{
    if (choices == m_model->stringList())
        return;
    m_model->setStringList(choices);
    viewport()->update();
}

QStringList FixtureChoiceTable::choices() const
{
    return m_model->stringList();
}

int FixtureChoiceTable::choiceCount() const
{
    return m_model->rowCount();
}

QString FixtureChoiceTable::choiceText(int choice) const
{
    if (choice < 0 || choice >= m_model->rowCount())
        return QString();
    return m_model->index(choice).data().toString();
}

void FixtureChoiceTable::setChoiceItem(int row, int column, int choice)
{
    if (choice < 0 || choice >= choiceCount())
        choice = 0;
    setItem(row, column, new ChoiceItem(choice));
}

int FixtureChoiceTable::currentChoice(int row, int column) const
{
    const QTableWidgetItem *it = item(row, column);
    if (!it || it->type() != ChoiceItemType)
        return -1;
    return static_cast<const ChoiceItem *>(it)->choice();
}

bool FixtureChoiceTable::chooseInCell(int row, int column, int choice)
{
    QTableWidgetItem *it = item(row, column);
    if (!it || it->type() != ChoiceItemType || choice < 0 || choice >= choiceCount())
        return false;
    if (static_cast<ChoiceItem *>(it)->choice() == choice)
        return true;
    it->setData(ChoiceRole, choice);
    emit valueChanged(row, column);
    return true;
}
