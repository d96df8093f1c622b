/*
 * Keeps a bar of clickable items and tells the window which one was used. Items are found by tag;
 * the first itemCount_ slots of items_ are in use, and elems_ holds the picture number, tag text
 * and tooltip at the same index. Hover and active item are indexes too, with -1 for none, so
 * emptying or replacing the items resets them. Mouse clicks pass through ClickItem, which also
 * flips check marks, while KeyAnalisis turns certain keys straight into the click signal.
 */
#include "cmdbar/utilqv.h"

#include "platform/controls/control.h"
#include "platform/controls/keys.h"
#include "platform/core/vberror.h"

#include <QMouseEvent>
#include <QToolTip>

#include <array>

namespace cmdbar {

namespace {

struct Estandar {
    const char* tag;
    const char* caption;
    const char* toolTip;
};

// The default item set, in position order.
constexpr std::array<Estandar, 19> Defecto{{
    {"NUEVO", "Nuevo", "Crear nuevo"},
    {"BORRAR", "Borrar", "Borrar actual"},
    {"REPORTE", "Reporte", "Abrir reportes / impresiones"},
    {"CONSULTAR", "Consultar", "Consultar"},
    {"PLANILLA", "Planilla", "Abrir planilla"},
    {"CANCELAR", "Cancelar", "Cancelar edicion en curso"},
    {"GRABAR", "Grabar", "Grabar cambios"},
    {"CERRAR", "Cerrar", "Cerrar formulario"},
    {"CLIENTE", "Cliente", "Seleccionar cliente"},
    {"PEDIDO", "Pedido", "Facturar desde pedido"},
    {"REMITO", "Remito", "Facturar desde remito"},
    {"CAJERO", "Caja", "Opciones de caja"},
    {"UNIDADNEGOCIO", "Unidad de Negocio", "Unidad de negocio"},
    {"IMPORTAR", "Importar", "Importar datos"},
    {"PROCESARIA", "Procesar con I.A.", "Procesar con inteligencia artificial"},
    {"PANTALLA", "Pantalla", "Enviar a pantalla"},
    {"IMPRESORA", "Impresora", "Imprimir"},
    {"COMPARTIR", "Compartir", "Compartir"},
    {"AJUSTES", "Ajustes", "Ajustes"},
}};

// Decides which default items start visible in AddDefaultItem; the other twelve are loaded hidden.
bool IsStandardTag(const QString& tag) {
    static const QStringList siete{QStringLiteral("NUEVO"),    QStringLiteral("BORRAR"), QStringLiteral("REPORTE"),
                                   QStringLiteral("CONSULTAR"), QStringLiteral("CANCELAR"), QStringLiteral("GRABAR"),
                                   QStringLiteral("CERRAR")};
    return siete.contains(tag.trimmed().toUpper());
}

bool esImpresora(const QString& tag) { return tag.toUpper() == QLatin1String("IMPRESORA"); }
bool esCompartir(const QString& tag) { return tag.toUpper() == QLatin1String("COMPARTIR"); }

} // namespace

UtilQv::UtilQv(QWidget* parent) : QWidget(parent) {
    ctl::setTypeName(this, QStringLiteral("UtilQv"));
    // Without tracking, move events arrive only while a button is held, and hover would not follow
    // the pointer.
    setMouseTracking(true);
    // Qt no longer clears the background, so painting has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    creacion();
}

UtilQv::~UtilQv() = default;

// Creation: slots 0 to 18 and their elements, the base pictures, the caption
// font from the settings, one layout. No item yet.
void UtilQv::creacion() {
    EnsureCapacity(18);
    LoadItemElements(slotUpper_);
    LoadBasePictures();
    ApplyCaptionFont();
    LayoutBar();
}

// Runs creation again on a live bar: EnsureCapacity(18) returns at once when the slots exist, so
// it leaves the items alone.
void UtilQv::ActualizarBotones() { creacion(); }

// Case and outer blanks of the argument do not matter: " nuevo " finds NUEVO. Gives the first
// match among the items in use, or -1 when there is none or the tag is blank.
int UtilQv::FindItem(const QString& tag) const {
    const QString key = tag.trimmed().toUpper();
    if (key.isEmpty())
        return -1;
    for (int i = 0; i < itemCount_; ++i)
        if (items_[size_t(i)].Tag.toUpper() == key)
            return i;
    return -1;
}

// n is the highest index needed, not a count. The first call makes at least slots 0 to 18; later
// the bound goes from 18 to 37 to 75 until n fits, so asking for 19 gives 38 slots.
void UtilQv::EnsureCapacity(int n) {
    if (n < 0)
        return;
    if (slotUpper_ == 0) {
        const int bound = n <= 18 ? 18 : n;
        items_.assign(size_t(bound) + 1, BarItem{});
        slotUpper_ = bound;
        LoadItemElements(bound);
        for (int i = 0; i <= bound; ++i)
            ResetSlot(i);
        return;
    }
    if (n <= slotUpper_)
        return;
    long bound = slotUpper_;
    while (bound < n)
        bound = bound * 2 + 1;
    // Thrown before any member changes, so the bar is still whole when the error arrives.
    if (bound > 32767)
        throw core::VbError(6, QStringLiteral("Overflow"));
    const int antes = slotUpper_;
    items_.resize(size_t(bound) + 1);
    slotUpper_ = int(bound);
    LoadItemElements(slotUpper_);
    for (int i = antes + 1; i <= slotUpper_; ++i)
        ResetSlot(i);
}

void UtilQv::ResetSlot(int i) {
    // The elements keep their picture and tag text.
    items_[size_t(i)] = BarItem{};
}

void UtilQv::ClearItems() {
    for (int i = 0; i <= slotUpper_; ++i)
        ResetSlot(i);
    itemCount_ = 0;
    // The old indexes would point at emptied slots, or at other items after a reload.
    activeIndex_ = -1;
    hoverIndex_ = -1;
    LayoutBar();
}

// Appends without looking for the tag, so two calls with one tag make two items. Text already on
// the element wins over the caption passed in, which then takes its place on the element.
void UtilQv::AddDefaultItem(const QString& tag, const QString& caption, const QString& toolTip) {
    EnsureCapacity(itemCount_);
    const int i = itemCount_++;
    Elemento& el = elems_[size_t(i)];
    const QString marco = el.tagText.trimmed();
    BarItem& it = items_[size_t(i)];
    it.Tag = tag;
    it.Caption = marco.isEmpty() ? caption : marco;
    it.ToolTip = toolTip;
    it.IsVisible = IsStandardTag(tag);
    it.IsEnabled = true;
    it.BadgeCount = 0;
    el.tagText = caption;
}

void UtilQv::LoadDefaultItems() {
    // Starting from an empty bar makes the item index equal to the position in Defecto: GRABAR is
    // item 6.
    ClearItems();
    for (const Estandar& e : Defecto)
        AddDefaultItem(QString::fromLatin1(e.tag), QString::fromLatin1(e.caption), QString::fromLatin1(e.toolTip));
    activeIndex_ = -1;
    LayoutBar();
}

void UtilQv::LoadDefaultItemsReportes() {
    struct Fila {
        // Equals the tag's position in Defecto, for example 7 for CERRAR and 15 for PANTALLA, not
        // its position in this set.
        int picture;
        const char* tag;
        const char* caption;
        const char* toolTip;
    };
    static constexpr std::array<Fila, 5> filas{{
        {15, "PANTALLA", "Pantalla", "Enviar a pantalla"},
        {16, "IMPRESORA", "Impresora", "Imprimir"},
        {3, "CONSULTAR", "Consultar", "Consultar"},
        {17, "COMPARTIR", "Compartir", "Compartir"},
        {7, "CERRAR", "Cerrar", "Cerrar formulario"},
    }};
    LoadBasePictures();
    // Runs to the last slot so that what a longer set left behind is cleared too.
    for (int i = 0; i <= slotUpper_; ++i) {
        ResetSlot(i);
        BarItem& it = items_[size_t(i)];
        if (i < int(filas.size())) {
            const Fila& f = filas[size_t(i)];
            it.Tag = QString::fromLatin1(f.tag);
            it.Caption = QString::fromLatin1(f.caption);
            it.ToolTip = QString::fromLatin1(f.toolTip);
            it.IsVisible = true;
            it.IsEnabled = true;
            it.BadgeCount = 0;
            elems_[size_t(i)].picture = f.picture;
            elems_[size_t(i)].tagText = it.Caption;
        } else {
            it.IsVisible = false;
        }
    }
    itemCount_ = int(filas.size());
    activeIndex_ = -1;
    hoverIndex_ = -1;
    LayoutBar();
}

// Adds an item, or rewrites the one with the same tag. A rewritten item becomes visible again but
// keeps its enabled state, badge and attention mark. A blank tooltip falls back to the caption,
// and false means the tag was blank.
bool UtilQv::AddItem(const QString& BTag, const QString& BCaption, const QString& BToolTip, bool bCheckable) {
    const QString tag = BTag.trimmed();
    if (tag.isEmpty())
        return false;
    int i = FindItem(tag);
    const bool nuevo = i < 0;
    if (nuevo) {
        EnsureCapacity(itemCount_);   // may raise the overflow; nothing has changed then
        i = itemCount_++;
    }
    BarItem& it = items_[size_t(i)];
    it.Tag = tag;
    SetBaseIcon(i, tag);
    it.Caption = BCaption;
    it.ToolTip = BToolTip.trimmed().isEmpty() ? BCaption : BToolTip;
    it.IsVisible = true;
    if (nuevo)
        it.IsEnabled = true;
    buscaIconos(i, ResolveImageFolder());
    LayoutBar();
    // With bCheckable false this also clears a check mark the item had before.
    SetItemCheckable(it.Tag, bCheckable);
    return true;
}

bool UtilQv::SetItemIcon(const QString&, const QString&) { return false; }

void UtilQv::SetItemBadge(const QString& BTag, qint32 nCount) {
    const int i = FindItem(BTag);
    if (i < 0)
        return;
    items_[size_t(i)].BadgeCount = nCount < 0 ? 0 : nCount;
    PlaceItemParts(i);
    update();
}

void UtilQv::SetItemAttention(const QString& BTag, bool bAttention, qint32 nColor) {
    const int i = FindItem(BTag);
    if (i < 0)
        return;
    items_[size_t(i)].HasAttention = bAttention;
    // -1 keeps the colour the item has; any other value is stored even while the mark is off.
    if (nColor != -1)
        items_[size_t(i)].AttentionColor = VbColor(nColor);
    PlaceItemParts(i);
    update();
}

bool UtilQv::ItemAttention(const QString& BTag) const {
    const int i = FindItem(BTag);
    return i >= 0 && items_[size_t(i)].HasAttention;
}

void UtilQv::SetItemVisible(const QString& BTag, bool bVisible) {
    const int i = FindItem(BTag);
    if (i < 0 || items_[size_t(i)].IsVisible == bVisible)
        return;
    items_[size_t(i)].IsVisible = bVisible;
    if (!bVisible && activeIndex_ == i)
        activeIndex_ = -1;
    LayoutBar();
}

bool UtilQv::ItemVisible(const QString& BTag) const {
    const int i = FindItem(BTag);
    return i >= 0 && items_[size_t(i)].IsVisible;
}

void UtilQv::SetItemEnabled(const QString& BTag, bool bEnabled) {
    const int i = FindItem(BTag);
    if (i < 0 || items_[size_t(i)].IsEnabled == bEnabled)
        return;
    items_[size_t(i)].IsEnabled = bEnabled;
    if (!bEnabled) {
        if (activeIndex_ == i)
            activeIndex_ = -1;
        if (hoverIndex_ == i)
            hoverIndex_ = -1;
    }
    RepaintItem(i);
}

bool UtilQv::ItemEnabled(const QString& BTag) const {
    const int i = FindItem(BTag);
    return i >= 0 && items_[size_t(i)].IsEnabled;
}

// Marks an item as active without sending click; a hidden, disabled or unknown item leaves the
// current one in place.
void UtilQv::SetActive(const QString& BTag) {
    const int i = FindItem(BTag);
    if (i < 0 || !items_[size_t(i)].IsVisible || !items_[size_t(i)].IsEnabled)
        return;
    activeIndex_ = i;
    LayoutBar();
}

// ---- Check state -------------------------------------------------------------------------

bool UtilQv::ItemCheckableAt(int i) const {
    if (i < 0 || i >= itemCount_)
        return false;
    const QString& tag = items_[size_t(i)].Tag;
    // These two tags keep their check state in the widget, not in the item, so ResetSlot does not
    // clear it.
    if (esImpresora(tag))
        return impresoraCheckable_;
    if (esCompartir(tag))
        return compartirCheckable_;
    return items_[size_t(i)].IsCheckable;
}

bool UtilQv::ItemCheckedAt(int i) const {
    if (i < 0 || i >= itemCount_)
        return false;
    const QString& tag = items_[size_t(i)].Tag;
    if (esImpresora(tag))
        return impresoraChecked_;
    if (esCompartir(tag))
        return compartirChecked_;
    return items_[size_t(i)].IsChecked;
}

void UtilQv::SetItemCheckedAt(int i, bool v) {
    if (i < 0 || i >= itemCount_)
        return;
    const QString& tag = items_[size_t(i)].Tag;
    if (esImpresora(tag))
        impresoraChecked_ = v;
    else if (esCompartir(tag))
        compartirChecked_ = v;
    else
        items_[size_t(i)].IsChecked = v;
}

// i must be an item in use, as nothing is tested before the access; SetItemCheckable makes sure.
// Taking the ability away also clears the mark, so no item is left checked that a click cannot
// uncheck.
void UtilQv::setCheckableAt(int i, bool v) {
    const QString& tag = items_[size_t(i)].Tag;
    if (esImpresora(tag))
        impresoraCheckable_ = v;
    else if (esCompartir(tag))
        compartirCheckable_ = v;
    else
        items_[size_t(i)].IsCheckable = v;
    if (!v)
        SetItemCheckedAt(i, false);
}

void UtilQv::SetItemCheckable(const QString& BTag, bool bCheckable) {
    const int i = FindItem(BTag);
    if (i < 0)
        return;
    setCheckableAt(i, bCheckable);
    RepaintItem(i);
}

bool UtilQv::ItemCheckable(const QString& BTag) const { return ItemCheckableAt(FindItem(BTag)); }
bool UtilQv::ItemChecked(const QString& BTag) const { return ItemCheckedAt(FindItem(BTag)); }

// Ignored for an item that is not checkable. No CheckClick goes out: that signal comes from
// ClickItem.
void UtilQv::SetItemChecked(const QString& BTag, bool bChecked) {
    const int i = FindItem(BTag);
    if (i < 0 || !ItemCheckableAt(i))
        return;
    SetItemCheckedAt(i, bChecked);
    RepaintItem(i);
}

// ---- Hover, mouse and keys ---------------------------------------------------------------------

void UtilQv::SetHover(int i) {
    if (!barEnabled_ || i < -1)
        i = -1;
    if (i >= itemCount_)
        i = -1;
    // Avoids repainting on each mouse move while the pointer stays on one item.
    if (i == hoverIndex_)
        return;
    const int antes = hoverIndex_;
    hoverIndex_ = i;
    RepaintItem(antes);
    RepaintItem(i);
}

// Flips the check mark and sends CheckClick, then makes the item active and sends click, so the
// click handler already finds both changes made.
void UtilQv::ClickItem(int i) {
    if (!barEnabled_ || i < 0 || i >= itemCount_)
        return;
    if (!items_[size_t(i)].IsVisible || !items_[size_t(i)].IsEnabled)
        return;
    if (ItemCheckableAt(i)) {
        const bool nuevo = !ItemCheckedAt(i);
        SetItemCheckedAt(i, nuevo);
        emit CheckClick(items_[size_t(i)].Tag.toUpper(), nuevo);
    }
    // The CheckClick handler may have changed the bar.
    const QString tag = i < int(items_.size()) ? items_[size_t(i)].Tag.toUpper() : QString();
    const int antes = activeIndex_;
    activeIndex_ = i;
    if (antes != i)
        RepaintItem(antes);
    RepaintItem(i);
    try {
        emit click(tag);
    } catch (...) {
        // A failure of the window's handler does not reach the mouse.
    }
}

bool UtilQv::IsItemUsable(const QString& tag) const {
    const int i = FindItem(tag);
    return i >= 0 && items_[size_t(i)].IsVisible && items_[size_t(i)].IsEnabled;
}

// Only sends click: hover, active item and check marks stay as they are. A key whose item is
// hidden, disabled or absent does nothing, apart from the second choice for Escape.
void UtilQv::KeyAnalisis(int& KeyCode) {
    QString tag;
    switch (KeyCode) {
    case ctl::key::Escape: tag = QStringLiteral("CANCELAR"); break;
    case ctl::key::F2: tag = QStringLiteral("GRABAR"); break;
    case ctl::key::F3: tag = QStringLiteral("NUEVO"); break;
    case ctl::key::F4: tag = QStringLiteral("REPORTE"); break;
    case ctl::key::F5: tag = QStringLiteral("CONSULTAR"); break;
    case ctl::key::F6: tag = QStringLiteral("PLANILLA"); break;
    case ctl::key::F10: tag = QStringLiteral("BORRAR"); break;
    default: return;
    }
    // With CANCELAR unusable but CERRAR visible and enabled, Escape sends CERRAR.
    if (!IsItemUsable(tag)) {
        if (tag != QLatin1String("CANCELAR") || !IsItemUsable(QStringLiteral("CERRAR")))
            return;
        tag = QStringLiteral("CERRAR");
    }
    emit click(tag.toUpper());
}

void UtilQv::KeyAnalisis(const QKeyEvent* e) {
    if (!e)
        return;
    int code = ctl::keyCode(e);
    KeyAnalisis(code);
}

void UtilQv::LoadVSCodeSample() {
    ClearItems();
    AddItem(QStringLiteral("FILES"), QStringLiteral("Files"), QStringLiteral("Explorador"));
    AddItem(QStringLiteral("SEARCH"), QStringLiteral("Search"), QStringLiteral("Busqueda"));
    AddItem(QStringLiteral("GIT"), QStringLiteral("Source"), QStringLiteral("Control de codigo"));
    AddItem(QStringLiteral("RUN"), QStringLiteral("Run"), QStringLiteral("Run y debug"));
    AddItem(QStringLiteral("EXT"), QStringLiteral("Ext"), QStringLiteral("Extensiones"));
    AddItem(QStringLiteral("AI"), QStringLiteral("AI"), QStringLiteral("Asistente"));
}

void UtilQv::BeginUpdate() { ++updateDepth_; }

// Pairs may nest: only the call that brings the depth to 0 lays the bar out, and only when a
// layout is pending. At depth 0 a surplus call does not take the count below zero.
void UtilQv::EndUpdate() {
    if (updateDepth_ > 0)
        --updateDepth_;
    if (updateDepth_ == 0 && layoutPending_) {
        layoutPending_ = false;
        LayoutBar();
    }
}

// ---- Qt events ----------------------------------------------------------------------------------

void UtilQv::mouseMoveEvent(QMouseEvent* e) {
    const int i = slotEn(e->position().toPoint());
    // A hidden or disabled item under the pointer counts as empty space. The cursor further down
    // goes by hoverIndex_, not i, since SetHover refuses the index while the bar is disabled.
    if (i >= 0 && i < itemCount_ && items_[size_t(i)].IsVisible && items_[size_t(i)].IsEnabled)
        SetHover(i);
    else
        SetHover(-1);
    // The tile's colour stays as it is; the pointer tells the clerk what can be clicked.
    if (hoverIndex_ >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(e);
}

void UtilQv::mousePressEvent(QMouseEvent* e) {
    // -2 matches no slot, so a press of another button cannot lead to a click.
    pressIndex_ = e->button() == Qt::LeftButton ? slotEn(e->position().toPoint()) : -2;
    QWidget::mousePressEvent(e);
}

void UtilQv::mouseReleaseEvent(QMouseEvent* e) {
    const int i = slotEn(e->position().toPoint());
    // A click needs press and release on the same slot; sliding off before letting go cancels it.
    const bool clic = e->button() == Qt::LeftButton && i >= 0 && i == pressIndex_;
    // Forgotten before ClickItem, whose handlers may run an event loop of their own and receive
    // another release.
    pressIndex_ = -2;
    if (clic)
        ClickItem(i);
    QWidget::mouseReleaseEvent(e);
}

void UtilQv::leaveEvent(QEvent* e) {
    SetHover(-1);
    QWidget::leaveEvent(e);
}

void UtilQv::focusOutEvent(QFocusEvent* e) {
    // Losing the focus ends the active mark as well as the hover.
    hoverIndex_ = -1;
    activeIndex_ = -1;
    LayoutBar();
    QWidget::focusOutEvent(e);
}

void UtilQv::resizeEvent(QResizeEvent* e) {
    LayoutBar();
    QWidget::resizeEvent(e);
}

bool UtilQv::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        const int i = slotEn(he->pos());
        const QString texto = i >= 0 ? elems_[size_t(i)].toolTip : QString();
        // A slot without text, or a place outside the slots, hides a tip still showing from a
        // neighbour.
        if (texto.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), texto, this);
        // True keeps QWidget from handling the tooltip event as well.
        return true;
    }
    return QWidget::event(e);
}

} // namespace cmdbar
