#pragma once
// The windows' status bar: panels counted from 1, each with an optional key
// (looked up without regard to case), a text, a tool tip, a width in twips
// and a style (text, date, time). StatusPanels is the panel collection and
// works without any window; StatusBar shows one at the foot of a window.
//
// Missing panels raise the errors the program's code expects of the
// control: an index outside 1..Count 35600, an unknown key 35601, a key
// already used 35602. Callers that must go on without a panel use find().
#include <QObject>
#include <QStatusBar>
#include <QString>

#include <memory>
#include <vector>

class QHBoxLayout;
class QLabel;
class QTimer;

namespace ctl {

enum PanelStyle : int { sbrText = 0, sbrCaps = 1, sbrNum = 2, sbrIns = 3, sbrScrl = 4, sbrTime = 5, sbrDate = 6 };
enum PanelAutoSize : int { sbrNoAutoSize = 0, sbrSpring = 1, sbrContents = 2 };
enum PanelAlignment : int { sbrLeft = 0, sbrCenter = 1, sbrRight = 2 };

class StatusPanels;

class StatusPanel {
public:
    static constexpr int DefaultWidth = 1440;   // twips

    int Index() const;
    QString Key() const { return key_; }
    QString Text() const { return text_; }
    void setText(const QString& text);
    QString ToolTipText() const { return toolTip_; }
    void setToolTipText(const QString& text);
    int Width() const { return width_; }
    void setWidth(int twips);
    int Style() const { return style_; }
    void setStyle(int style);
    int AutoSize() const { return autoSize_; }
    void setAutoSize(int mode);
    int Alignment() const { return alignment_; }
    void setAlignment(int alignment);
    bool Visible() const { return visible_; }
    void setVisible(bool visible);

    // What the panel shows: its text, or the date or time for those styles.
    QString displayText() const;

private:
    friend class StatusPanels;
    StatusPanel(StatusPanels* owner, QString key) : owner_(owner), key_(std::move(key)) {}
    void changed();

    StatusPanels* owner_;
    QString key_;
    QString text_;
    QString toolTip_;
    int width_ = DefaultWidth;
    int style_ = sbrText;
    int autoSize_ = sbrNoAutoSize;
    int alignment_ = sbrLeft;
    bool visible_ = true;
};

class StatusPanels : public QObject {
    Q_OBJECT
public:
    explicit StatusPanels(QObject* parent = nullptr);
    ~StatusPanels() override;

    int Count() const { return int(panels_.size()); }
    // Inserts a panel at `index` (1-based; 0 or Count + 1 appends).
    StatusPanel& Add(int index = 0, const QString& key = {}, const QString& text = {}, int style = sbrText);
    StatusPanel& Item(int index) const;
    StatusPanel& Item(const QString& key) const;
    StatusPanel& operator()(int index) const { return Item(index); }
    StatusPanel& operator()(const QString& key) const { return Item(key); }
    StatusPanel* find(const QString& key) const;   // nullptr when no panel has the key
    void Remove(int index);
    void Remove(const QString& key);
    void Clear();

    int indexOf(const StatusPanel* p) const;   // 1-based; 0 when not here

signals:
    void panelChanged(int index);   // text, tool tip, width, style, ...
    void panelsChanged();           // added, removed, cleared

private:
    friend class StatusPanel;
    std::vector<std::unique_ptr<StatusPanel>> panels_;
};

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    StatusPanels& Panels() { return panels_; }
    const StatusPanels& Panels() const { return panels_; }
    StatusPanel& Panel(int index) { return panels_.Item(index); }
    StatusPanel& Panel(const QString& key) { return panels_.Item(key); }

    QLabel* panelLabel(int index) const;   // the label showing panel `index` (1-based)

private:
    void rebuild();
    void refresh(int index);

    StatusPanels panels_;
    QWidget* strip_;
    QHBoxLayout* layout_;
    std::vector<QLabel*> labels_;
    QTimer* clock_;
};

} // namespace ctl
