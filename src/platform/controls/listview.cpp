/*
 * Keeps a vector of columns and a vector of items in step with the QTreeWidget that draws them.
 * The tree holds the texts, widths, check states and selection; the vectors hold keys and order.
 * An index is looked up from an object's place in its vector, counted from 1, and the tree's own
 * column or row is one less, so an insertion or removal must change both sides. Item signals from
 * the tree are mapped back through the item vector before they go out with an index.
 */
#include "platform/controls/listview.h"

#include "platform/controls/control.h"
#include "platform/controls/errors.h"
#include "platform/controls/keys.h"
#include "platform/controls/units.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace ctl {

namespace {
constexpr int DefaultColumnWidth = 1440;      // twips
// Holds, on the row itself, the check state last seen, so that a real change of the box can be
// told from other changes to the row.
constexpr int LastCheckRole = Qt::UserRole + 1;

Qt::Alignment columnAlignment(int a) {
    switch (a) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Scans the vector and gives a place from 1, or 0 when the object is not in it. Nothing stores an
// index, so none goes stale when neighbours come and go.
template <typename Vec, typename T> int positionOf(const Vec& v, const T* p) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == p) return int(i) + 1;
    return 0;
}
} // namespace

// ---- columns ------------------------------------------------------------------------

int ColumnHeader::Index() const { return positionOf(view_->columns_.columns_, this); }

QString ColumnHeader::Text() const { return view_->headerItem()->text(Index() - 1); }

void ColumnHeader::setText(const QString& text) { view_->headerItem()->setText(Index() - 1, text); }

int ColumnHeader::Width() const { return toTwips(view_->columnWidth(Index() - 1)); }

void ColumnHeader::setWidth(int twips) {
    if (twips < 0) raiseError(err::InvalidPropertyValue);
    view_->setColumnWidth(Index() - 1, toPixels(twips));
}

// Index is the logical column and stays put when the user drags a header; Position follows the
// screen. With the third of three columns dragged to the front, Index is 3 and Position 1.
int ColumnHeader::Position() const { return view_->header()->visualIndex(Index() - 1) + 1; }

void ColumnHeader::setPosition(int position) {
    if (position < 1 || position > view_->columns_.Count()) raiseError(err::InvalidPropertyValue);
    QHeaderView* h = view_->header();
    // moveSection takes screen places for both arguments, so the logical column is converted
    // first. Item texts stay with their logical column.
    h->moveSection(h->visualIndex(Index() - 1), position - 1);
}

// The tree keeps alignment per cell, so the header and each existing row are set here. Rows added
// later read the stored value in ListItemCollection::Add.
void ColumnHeader::setAlignment(int alignment) {
    if (alignment < 0 || alignment > 2) raiseError(err::InvalidPropertyValue);
    alignment_ = alignment;
    const int col = Index() - 1;
    view_->headerItem()->setTextAlignment(col, columnAlignment(alignment));
    for (int i = 0; i < view_->topLevelItemCount(); ++i)
        view_->topLevelItem(i)->setTextAlignment(col, columnAlignment(alignment));
}

ColumnHeader& ColumnHeaderCollection::Add(int index, const QString& key, const QString& text, int width,
                                          int alignment) {
    if (index == 0) index = Count() + 1;
    if (index < 1 || index > Count() + 1) raiseError(err::IndexOutOfBounds);
    if (!key.isEmpty())
        for (const auto& c : columns_)
            if (c->key_.compare(key, Qt::CaseInsensitive) == 0) raiseError(err::KeyNotUnique);
    if (width < -1) raiseError(err::InvalidPropertyValue);

    const int n = Count();
    // The tree grows first, so that the last column has somewhere to move to.
    view_->setColumnCount(n + 1);
    // Columns after the new one move one place right, texts and widths.
    QTreeWidgetItem* head = view_->headerItem();
    // Runs from right to left so that each column is read before it is overwritten. Inserting at 2
    // among three columns copies tree column 2 to 3, then 1 to 2, which frees column 1 for the new
    // one.
    for (int c = n; c >= index; --c) {
        head->setText(c, head->text(c - 1));
        view_->setColumnWidth(c, view_->columnWidth(c - 1));
        for (int i = 0; i < view_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = view_->topLevelItem(i);
            it->setText(c, it->text(c - 1));
            it->setText(c - 1, QString());
        }
    }
    auto column = std::unique_ptr<ColumnHeader>(new ColumnHeader(view_, key));
    ColumnHeader& ref = *column;
    columns_.insert(columns_.begin() + (index - 1), std::move(column));
    // The setters find their tree column through Index(), which is 0 until the vector holds the
    // column, so they must come after the insertion.
    ref.setText(text);
    ref.setWidth(width < 0 ? DefaultColumnWidth : width);
    ref.setAlignment(alignment);
    return ref;
}

ColumnHeader& ColumnHeaderCollection::Item(int index) const {
    if (index < 1 || index > Count()) raiseError(err::IndexOutOfBounds);
    return *columns_[size_t(index - 1)];
}

ColumnHeader& ColumnHeaderCollection::Item(const QString& key) const {
    // Columns without a key store an empty one, so an empty search key must not be compared or it
    // would match the first of them.
    if (!key.isEmpty())
        for (const auto& c : columns_)
            if (c->key_.compare(key, Qt::CaseInsensitive) == 0) return *c;
    raiseError(err::ElementNotFound);
}

void ColumnHeaderCollection::Remove(int index) {
    // Called for its range check, which raises the error before anything changes.
    Item(index);
    const int n = Count();
    QTreeWidgetItem* head = view_->headerItem();
    // Runs from left to right, closing the gap. Removing column 2 of four copies tree column 2 to
    // 1 and 3 to 2; the leftover last column goes when the count is lowered.
    for (int c = index - 1; c < n - 1; ++c) {
        head->setText(c, head->text(c + 1));
        view_->setColumnWidth(c, view_->columnWidth(c + 1));
        for (int i = 0; i < view_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = view_->topLevelItem(i);
            it->setText(c, it->text(c + 1));
        }
    }
    columns_.erase(columns_.begin() + (index - 1));
    view_->setColumnCount(n - 1);
}

// Only the columns go; the item vector is not touched.
void ColumnHeaderCollection::Clear() {
    columns_.clear();
    view_->setColumnCount(0);
}

// ---- items ----------------------------------------------------------------------------

int ListItem::Index() const { return positionOf(view_->items_.items_, this); }

QString ListItem::Text() const { return item_->text(0); }

void ListItem::setText(const QString& text) { item_->setText(0, text); }

QString ListItem::SubItems(int column) const {
    // The first column belongs to Text(), so with three columns only 1 and 2 are accepted, and the
    // number is already the tree's own column.
    if (column < 1 || column >= view_->columns_.Count()) raiseError(err::IndexOutOfBounds);
    return item_->text(column);
}

void ListItem::setSubItems(int column, const QString& text) {
    if (column < 1 || column >= view_->columns_.Count()) raiseError(err::IndexOutOfBounds);
    item_->setText(column, text);
}

bool ListItem::Checked() const { return item_->checkState(0) == Qt::Checked; }

// Passes through the same itemChanged handler as a click, so with check boxes on, a change made by
// code also emits itemCheck.
void ListItem::setChecked(bool checked) { item_->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked); }

bool ListItem::Selected() const { return item_->isSelected(); }

void ListItem::setSelected(bool selected) { item_->setSelected(selected); }

ListItem& ListItemCollection::Add(int index, const QString& key, const QString& text) {
    if (index == 0) index = Count() + 1;
    if (index < 1 || index > Count() + 1) raiseError(err::IndexOutOfBounds);
    if (!key.isEmpty() && find(key)) raiseError(err::KeyNotUnique);
    auto* item = new QTreeWidgetItem();
    item->setText(0, text);
    for (int c = 0; c < view_->columns_.Count(); ++c)
        item->setTextAlignment(c, columnAlignment(view_->columns_.Item(c + 1).Alignment()));
    // Done before the row joins the tree, while its changes cannot yet raise itemChanged.
    view_->applyCheckBox(item);
    // From here the tree owns the row; the ListItem only points to it.
    view_->insertTopLevelItem(index - 1, item);
    auto li = std::unique_ptr<ListItem>(new ListItem(view_, key, item));
    ListItem& ref = *li;
    items_.insert(items_.begin() + (index - 1), std::move(li));
    return ref;
}

ListItem& ListItemCollection::Item(int index) const {
    if (index < 1 || index > Count()) raiseError(err::IndexOutOfBounds);
    return *items_[size_t(index - 1)];
}

ListItem& ListItemCollection::Item(const QString& key) const {
    ListItem* li = find(key);
    if (!li) raiseError(err::ElementNotFound);
    return *li;
}

ListItem* ListItemCollection::find(const QString& key) const {
    if (key.isEmpty()) return nullptr;
    for (const auto& li : items_)
        if (li->key_.compare(key, Qt::CaseInsensitive) == 0) return li.get();
    return nullptr;
}

// Leads from a tree row back to its ListItem. A null row matches nothing, which is how
// SelectedItem() gives nullptr when there is no current item.
ListItem* ListItemCollection::find(const QTreeWidgetItem* item) const {
    for (const auto& li : items_)
        if (li->item_ == item) return li.get();
    return nullptr;
}

void ListItemCollection::Remove(int index) {
    ListItem& li = Item(index);
    // takeTopLevelItem hands the row to the caller, hence the delete. It must precede the erase,
    // which destroys the ListItem that li refers to.
    delete view_->takeTopLevelItem(view_->indexOfTopLevelItem(li.item_));
    items_.erase(items_.begin() + (index - 1));
}

void ListItemCollection::Clear() {
    items_.clear();
    view_->clear();
}

// ---- view -------------------------------------------------------------------------------

ListView::ListView(QWidget* parent) : QTreeWidget(parent), columns_(this), items_(this) {
    setTypeName(this, QStringLiteral("ListView"));
    setColumnCount(0);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    header()->setSectionsMovable(true);
    // A stretched last section would override the width set for the last column.
    header()->setStretchLastSection(false);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (ListItem* li = items_.find(item)) emit itemClick(li->Index());
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { emit dblClick(); });
    connect(header(), &QHeaderView::sectionClicked, this, [this](int logical) { emit columnClick(logical + 1); });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // itemChanged also fires for texts, alignment and flags, so the state is compared with the
        // one last seen.
        if (column != 0 || !checkBoxes_) return;
        const int state = item->checkState(0);
        if (item->data(0, LastCheckRole).toInt() == state) return;
        // This write raises itemChanged again at once; the states then match, so the nested call
        // ends at the test above.
        item->setData(0, LastCheckRole, state);
        if (ListItem* li = items_.find(item)) emit itemCheck(li->Index());
    });
}

ListView::~ListView() = default;

void ListView::applyCheckBox(QTreeWidgetItem* item) {
    if (checkBoxes_) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A row that already has a check state keeps it, so turning the boxes on twice clears
        // nothing. The last seen state is written before setCheckState, so setting the first state
        // emits no itemCheck.
        if (item->data(0, Qt::CheckStateRole).isNull()) {
            item->setData(0, LastCheckRole, int(Qt::Unchecked));
            item->setCheckState(0, Qt::Unchecked);
        }
    } else {
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        // The box is drawn as long as a check state exists, so clearing the flag alone would leave
        // it visible. The state is lost, and boxes turned on again start unchecked.
        item->setData(0, Qt::CheckStateRole, QVariant());
    }
}

void ListView::setCheckBoxes(bool on) {
    // Set before the loop because applyCheckBox reads it.
    checkBoxes_ = on;
    for (int i = 0; i < topLevelItemCount(); ++i) applyCheckBox(topLevelItem(i));
}

void ListView::setMultiSelect(bool on) {
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

ListItem* ListView::SelectedItem() const { return items_.find(currentItem()); }

void ListView::keyPressEvent(QKeyEvent* e) {
    int code = keyCode(e);
    // The code goes out by reference: a handler that sets it to 0 keeps the key from the tree, so
    // the current item does not move.
    emit keyDown(code, shiftState(e->modifiers()));
    if (code == 0) return;
    QTreeWidget::keyPressEvent(e);
}

} // namespace ctl
