#pragma once
// The list view in report form: column headers and list items, both counted
// from 1 and optionally keyed (keys compared without case), with the members
// the program's windows and form state use. Works without being shown.
// Widths are twips; a column's Position is its place on screen, from 1.
//
// Missing columns or items raise 35600 (index) or 35601 (key); a key already
// used raises 35602. Type name "ListView".
#include <QString>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace ctl {

class ListView;

class ColumnHeader {
public:
    int Index() const;
    QString Key() const { return key_; }
    QString Text() const;
    void setText(const QString& text);
    int Width() const;                  // twips
    void setWidth(int twips);
    int Position() const;               // 1-based place on screen
    void setPosition(int position);
    int Alignment() const { return alignment_; }   // 0 left, 1 right, 2 centre
    void setAlignment(int alignment);

private:
    friend class ColumnHeaderCollection;
    ColumnHeader(ListView* view, QString key) : view_(view), key_(std::move(key)) {}
    ListView* view_;
    QString key_;
    int alignment_ = 0;
};

class ColumnHeaderCollection {
public:
    int Count() const { return int(columns_.size()); }
    // Adds a column at `index` (0 or Count + 1: at the end); width -1 keeps
    // the default width.
    ColumnHeader& Add(int index = 0, const QString& key = {}, const QString& text = {}, int width = -1,
                      int alignment = 0);
    ColumnHeader& Item(int index) const;
    ColumnHeader& Item(const QString& key) const;
    ColumnHeader& operator()(int index) const { return Item(index); }
    ColumnHeader& operator()(const QString& key) const { return Item(key); }
    void Remove(int index);
    void Clear();

private:
    friend class ListView;
    friend class ColumnHeader;
    explicit ColumnHeaderCollection(ListView* view) : view_(view) {}
    ListView* view_;
    std::vector<std::unique_ptr<ColumnHeader>> columns_;
};

class ListItem {
public:
    int Index() const;
    QString Key() const { return key_; }
    QString Text() const;
    void setText(const QString& text);
    // The text in column `column` + 1 (SubItems(1) is the second column).
    QString SubItems(int column) const;
    void setSubItems(int column, const QString& text);
    bool Checked() const;
    void setChecked(bool checked);
    bool Selected() const;
    void setSelected(bool selected);
    QString Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    QTreeWidgetItem* item() const { return item_; }

private:
    friend class ListItemCollection;
    ListItem(ListView* view, QString key, QTreeWidgetItem* item)
        : view_(view), key_(std::move(key)), item_(item) {}
    ListView* view_;
    QString key_;
    QString tag_;
    QTreeWidgetItem* item_;
};

class ListItemCollection {
public:
    int Count() const { return int(items_.size()); }
    ListItem& Add(int index = 0, const QString& key = {}, const QString& text = {});
    ListItem& Item(int index) const;
    ListItem& Item(const QString& key) const;
    ListItem& operator()(int index) const { return Item(index); }
    ListItem& operator()(const QString& key) const { return Item(key); }
    ListItem* find(const QString& key) const;
    ListItem* find(const QTreeWidgetItem* item) const;
    void Remove(int index);
    void Clear();

private:
    friend class ListView;
    friend class ListItem;
    explicit ListItemCollection(ListView* view) : view_(view) {}
    ListView* view_;
    std::vector<std::unique_ptr<ListItem>> items_;
};

class ListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    ColumnHeaderCollection& ColumnHeaders() { return columns_; }
    ListItemCollection& ListItems() { return items_; }

    bool CheckBoxes() const { return checkBoxes_; }
    void setCheckBoxes(bool on);
    bool MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
    void setMultiSelect(bool on);
    ListItem* SelectedItem() const;     // the current item; nullptr when none

signals:
    void itemClick(int index);
    void dblClick();
    void columnClick(int index);
    void itemCheck(int index);
    void keyDown(int& keyCode, int shift);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    friend class ColumnHeader;
    friend class ColumnHeaderCollection;
    friend class ListItem;
    friend class ListItemCollection;
    void applyCheckBox(QTreeWidgetItem* item);

    ColumnHeaderCollection columns_;
    ListItemCollection items_;
    bool checkBoxes_ = false;
};

} // namespace ctl
