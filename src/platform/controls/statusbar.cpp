/*
 * Holds the panels' settings in a collection and shows them as a row of labels, one for each panel
 * in the same order. A panel's setter stores its value and raises panelChanged, which refreshes
 * that one label; adding, removing or clearing raises panelsChanged, which builds all labels anew.
 * The collection speaks only through these signals, so it needs no widget. A timer refreshes the
 * date and time panels, whose text is worked out when it is shown.
 */
#include "platform/controls/statusbar.h"

#include "platform/controls/control.h"
#include "platform/controls/errors.h"
#include "platform/controls/units.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTimer>

namespace ctl {

// ---- panel --------------------------------------------------------------------------

int StatusPanel::Index() const { return owner_->indexOf(this); }

// Index() is 0 for a panel its collection does not hold, and then no signal goes out.
void StatusPanel::changed() {
    const int i = Index();
    if (i > 0) emit owner_->panelChanged(i);
}

void StatusPanel::setText(const QString& text) {
    // Setting the same text again raises no signal, which spares the label a needless refresh.
    if (text_ == text) return;
    text_ = text;
    changed();
}

void StatusPanel::setToolTipText(const QString& text) {
    toolTip_ = text;
    changed();
}

void StatusPanel::setWidth(int twips) {
    if (twips < 0) raiseError(err::InvalidPropertyValue);
    width_ = twips;
    changed();
}

void StatusPanel::setStyle(int style) {
    if (style < sbrText || style > sbrDate) raiseError(err::InvalidPropertyValue);
    style_ = style;
    changed();
}

void StatusPanel::setAutoSize(int mode) {
    if (mode < sbrNoAutoSize || mode > sbrContents) raiseError(err::InvalidPropertyValue);
    autoSize_ = mode;
    changed();
}

void StatusPanel::setAlignment(int alignment) {
    if (alignment < sbrLeft || alignment > sbrRight) raiseError(err::InvalidPropertyValue);
    alignment_ = alignment;
    changed();
}

void StatusPanel::setVisible(bool visible) {
    visible_ = visible;
    changed();
}

// The stored text stays untouched behind a date or time, so it shows again when the style goes
// back. The patterns are fixed: day before month, and a 24-hour clock.
QString StatusPanel::displayText() const {
    switch (style_) {
    case sbrDate: return QLocale().toString(QDate::currentDate(), QStringLiteral("dd/MM/yyyy"));
    case sbrTime: return QLocale().toString(QTime::currentTime(), QStringLiteral("HH:mm"));
    default: return text_;
    }
}

// ---- collection -------------------------------------------------------------------------

StatusPanels::StatusPanels(QObject* parent) : QObject(parent) {}
StatusPanels::~StatusPanels() = default;

StatusPanel& StatusPanels::Add(int index, const QString& key, const QString& text, int style) {
    if (index == 0) index = Count() + 1;
    if (index < 1 || index > Count() + 1) raiseError(err::IndexOutOfBounds);
    if (!key.isEmpty() && find(key)) raiseError(err::KeyNotUnique);
    if (style < sbrText || style > sbrDate) raiseError(err::InvalidPropertyValue);
    // The constructor is private and open to this class as a friend, which std::make_unique is
    // not. All checks come before this point, so a refused call leaves the collection as it was.
    auto panel = std::unique_ptr<StatusPanel>(new StatusPanel(this, key));
    // Written directly and not through the setters, so that adding a panel raises panelsChanged
    // alone.
    panel->text_ = text;
    panel->style_ = style;
    StatusPanel& ref = *panel;
    panels_.insert(panels_.begin() + (index - 1), std::move(panel));
    emit panelsChanged();
    return ref;
}

StatusPanel& StatusPanels::Item(int index) const {
    if (index < 1 || index > Count()) raiseError(err::IndexOutOfBounds);
    return *panels_[size_t(index - 1)];
}

StatusPanel& StatusPanels::Item(const QString& key) const {
    StatusPanel* p = find(key);
    if (!p) raiseError(err::ElementNotFound);
    return *p;
}

StatusPanel* StatusPanels::find(const QString& key) const {
    // Panels without a key store an empty one, which an empty search would otherwise match.
    if (key.isEmpty()) return nullptr;
    for (const auto& p : panels_)
        if (p->key_.compare(key, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

void StatusPanels::Remove(int index) {
    // Called for its range check, which raises the error before the erase.
    Item(index);
    panels_.erase(panels_.begin() + (index - 1));
    emit panelsChanged();
}

void StatusPanels::Remove(const QString& key) { Remove(Item(key).Index()); }

void StatusPanels::Clear() {
    panels_.clear();
    emit panelsChanged();
}

int StatusPanels::indexOf(const StatusPanel* p) const {
    for (size_t i = 0; i < panels_.size(); ++i)
        if (panels_[i].get() == p) return int(i) + 1;
    return 0;
}

// ---- widget -------------------------------------------------------------------------------

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent), panels_(this) {
    setTypeName(this, QStringLiteral("StatusBar"));
    setSizeGripEnabled(false);
    strip_ = new QWidget(this);
    layout_ = new QHBoxLayout(strip_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
    addWidget(strip_, 1);
    // Date and time panels follow the clock.
    clock_ = new QTimer(this);
    // Every 30 seconds, so a shown minute can lag by up to half a minute.
    clock_->setInterval(30 * 1000);
    connect(clock_, &QTimer::timeout, this, [this] {
        for (int i = 1; i <= panels_.Count(); ++i)
            if (panels_.Item(i).Style() == sbrDate || panels_.Item(i).Style() == sbrTime) refresh(i);
    });
    connect(&panels_, &StatusPanels::panelsChanged, this, &StatusBar::rebuild);
    connect(&panels_, &StatusPanels::panelChanged, this, &StatusBar::refresh);
}

QLabel* StatusBar::panelLabel(int index) const {
    if (index < 1 || index > int(labels_.size())) return nullptr;
    return labels_[size_t(index - 1)];
}

void StatusBar::rebuild() {
    while (QLayoutItem* item = layout_->takeAt(0)) delete item;
    // Deleting a layout item does not delete its widget, so the labels need this loop of their
    // own.
    for (QLabel* l : labels_) delete l;
    labels_.clear();
    bool clock = false;
    for (int i = 1; i <= panels_.Count(); ++i) {
        auto* label = new QLabel(strip_);
        label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        // The label must be in both the vector and the layout before refresh(i), which finds it by
        // index and sets its stretch in the layout.
        labels_.push_back(label);
        layout_->addWidget(label);
        const int style = panels_.Item(i).Style();
        clock = clock || style == sbrDate || style == sbrTime;
        refresh(i);
    }
    layout_->addStretch(0);   // room left over when no panel springs
    if (clock) clock_->start();
    else clock_->stop();
}

void StatusBar::refresh(int index) {
    QLabel* label = panelLabel(index);
    if (!label) return;
    const StatusPanel& p = panels_.Item(index);
    label->setText(p.displayText());
    label->setToolTip(p.ToolTipText());
    label->setVisible(p.Visible());
    // Indexed by PanelAlignment, so the order must match that enum; setAlignment keeps the value
    // within 0 to 2.
    static const Qt::Alignment align[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    label->setAlignment(align[p.Alignment()] | Qt::AlignVCenter);
    // Lifts the limits a former setFixedWidth left behind; without this, a panel changed from
    // fixed to spring could not grow.
    label->setMinimumWidth(0);
    label->setMaximumWidth(QWIDGETSIZE_MAX);
    switch (p.AutoSize()) {
    // Width is the least a spring panel gets; stretch factor 1 lets spring panels share the spare
    // room equally.
    case sbrSpring:
        label->setMinimumWidth(toPixels(p.Width()));
        layout_->setStretchFactor(label, 1);
        break;
    case sbrContents:
        label->setMinimumWidth(toPixels(p.Width()));
        layout_->setStretchFactor(label, 0);
        break;
    default:
        label->setFixedWidth(toPixels(p.Width()));
        layout_->setStretchFactor(label, 0);
        break;
    }
    // setStyle leads here without a rebuild, so a panel that turns into a date or time must start
    // the clock itself.
    if (p.Style() == sbrDate || p.Style() == sbrTime) clock_->start();
}

} // namespace ctl
