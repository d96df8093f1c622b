#pragma once
// The command bar control UtilQv: a strip of tiles, one per item, each with
// an icon, a caption, an optional badge count, an optional attention mark
// and, for checkable items, a check box. Items are known by their tag
// ("NUEVO", "GRABAR", ...); the window learns of an activation through the
// signal click, whether the item was clicked or reached through a function
// key passed to KeyAnalisis.
//
// Every length is in twips of the bar's own surface (15 twips a pixel). The
// bar keeps, per item slot, the state of the five elements that show it (the
// tile, its icon surface, its caption, badge and active bar); painting draws
// them, and windows and tests read them through elemento().
//
// The code is split by concern: items and events (utilqv.cpp), properties
// and their storage (utilqv_propiedades.cpp), layout and painting
// (utilqv_pintado.cpp), icons (utilqv_iconos.cpp).
#include "cmdbar/propertybag.h"
#include "platform/controls/colors.h"
#include "platform/controls/tema_barra.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <vector>

class QKeyEvent;

namespace cmdbar {

using ctl::VbColor;

// One item slot.
struct BarItem {
    QString Tag;
    QString Caption;
    QString ToolTip;
    QString IconFile;       // full name of the item's normal icon file, "" when none
    QString IconOverFile;   // hover and active
    QString IconDisFile;    // disabled
    bool IsVisible = false;
    bool IsEnabled = true;
    qint32 BadgeCount = 0;
    bool HasAttention = false;
    VbColor AttentionColor = ctl::rgb(220, 64, 64);
    bool IsCheckable = false;
    bool IsChecked = false;
    QImage OwnPicture;      // the item's own icon when its file is not a PNG
    bool HasIconFile = false;
};

// The elements that show one slot, as painting left them (twips).
struct Elemento {
    // The tile (PicItem).
    QRect pic;
    bool picVisible = false;
    bool picEnabled = true;
    VbColor picBack = ctl::rgb(52, 52, 52);
    int picture = -1;            // base picture shown on the tile, -1 none
    QString tagText;             // the frame's own tag text
    QString toolTip;
    // The icon surface (ImgIcon), laid over the tile.
    QRect icon;
    bool iconVisible = false;
    bool iconEnabled = true;
    VbColor iconBack = ctl::rgb(52, 52, 52);
    QImage iconImage;            // the icon drawn on it, empty when none
    QRect iconImageRect;         // where, relative to the surface
    // The caption (LblText).
    QRect text;
    bool textVisible = false;
    QString caption;
    VbColor textFore = ctl::rgb(218, 218, 218);
    VbColor textBack = ctl::rgb(52, 52, 52);
    double textFontSize = 0;
    bool textCentred = true;
    // The badge (LblBadge).
    QRect badge;
    bool badgeVisible = false;
    bool badgeEnabled = true;
    bool badgeOpaque = true;
    QString badgeText;
    VbColor badgeBack = ctl::rgb(0, 120, 215);
    VbColor badgeFore = ctl::rgb(255, 255, 255);
    QString badgeFont = QStringLiteral("MS Sans Serif");
    double badgeFontSize = 8.25;
    bool badgeBold = false;
    // The active bar (LblBar).
    QRect bar;
    bool barVisible = false;
    VbColor barBack = ctl::rgb(58, 162, 242);
    // Marks drawn on the tile or, when the item has an icon file, on the icon surface.
    bool checkDrawn = false;
    bool checkOnIcon = false;
    bool checkChecked = false;
    int checkX0 = 0;
    VbColor checkBack = 0;
    bool dotDrawn = false;
    bool dotOnIcon = false;
    int dotCx = 0;
    VbColor dotColor = 0;
    VbColor dotShadow = 0;
};

// Each colour component moved by delta and held within 0 to 255.
VbColor ShadeColor(VbColor c, int delta);
// Pixels and twips with the screen's 15 twips a pixel.
float PixelsToTwips(int px);
qint16 TwipsToPixels(double twips);   // rounded half to even
// The base picture of a standard tag, 0 to 18, or -1.
int BaseIconIndex(const QString& tag);
// The 19 base pictures, drawn once.
const QImage& basePicture(int index);
// Trimmed, with a final "\" unless it ends in a separator; "" stays "".
QString WithBackslash(const QString& path);

class UtilQv : public QWidget, public ctl::TemaBarraComandos {
    Q_OBJECT
public:
    explicit UtilQv(QWidget* parent = nullptr);
    ~UtilQv() override;

    // ---- Items ---------------------------------------------------------------------
    void ApplyColorStyle(qint16& nStyle) override;
    void ApplyColorStyle(int nStyle) { qint16 s = qint16(nStyle); ApplyColorStyle(s); }
    void AplicarEstiloVSCode(bool MostrarTitulos = true, qint16 TamIconoPx = 32);
    void LoadDefaultItems();
    void LoadDefaultItemsReportes();
    void ClearItems();
    bool AddItem(const QString& BTag, const QString& BCaption, const QString& BToolTip = {}, bool bCheckable = false);
    bool SetItemIcon(const QString& BTag, const QString& zFile);
    void SetItemBadge(const QString& BTag, qint32 nCount);
    void SetItemAttention(const QString& BTag, bool bAttention, qint32 nColor = -1);
    bool ItemAttention(const QString& BTag) const;
    void SetItemAviso(const QString& BTag, bool bAviso, qint32 nColor = -1) { SetItemAttention(BTag, bAviso, nColor); }
    bool ItemAviso(const QString& BTag) const { return ItemAttention(BTag); }
    void SetItemVisible(const QString& BTag, bool bVisible);
    bool ItemVisible(const QString& BTag) const;
    void SetItemEnabled(const QString& BTag, bool bEnabled);
    bool ItemEnabled(const QString& BTag) const;
    void SetActive(const QString& BTag);
    // Esc and the function keys F2-F6 and F10 (the program's key codes).
    void KeyAnalisis(int& KeyCode);
    void KeyAnalisis(const int& KeyCode) { int k = KeyCode; KeyAnalisis(k); }
    // The same for a Qt key event that the window received (its key code as
    // the program's key handlers see it).
    void KeyAnalisis(const QKeyEvent* e);
    void LoadVSCodeSample();
    void LoadIconsFromFolder(const QString& zFolder);
    void RefreshIcons();
    void SetItemCheckable(const QString& BTag, bool bCheckable);
    bool ItemCheckable(const QString& BTag) const;
    void SetItemChecked(const QString& BTag, bool bChecked);
    bool ItemChecked(const QString& BTag) const;
    void ActualizarBotones();
    void BeginUpdate();
    void EndUpdate();

    // ---- Item-state properties of the standard tags ---------------------------------
    // By property name ("NuevoEnabled", "consultarVisible", "CausEnabled", ...,
    // without regard to case); a variant that is not a Boolean raises
    // core::VbError 13. Both load the default items first when the bar is empty.
    QVariant estadoItem(const QString& propiedad);
    void setEstadoItem(const QString& propiedad, const QVariant& valor);
#define CMDBAR_ESTADO(stem)                                                                       \
    QVariant stem##Enabled() { return estadoItem(QStringLiteral(#stem "Enabled")); }              \
    void set##stem##Enabled(const QVariant& v) { setEstadoItem(QStringLiteral(#stem "Enabled"), v); } \
    QVariant stem##Visible() { return estadoItem(QStringLiteral(#stem "Visible")); }              \
    void set##stem##Visible(const QVariant& v) { setEstadoItem(QStringLiteral(#stem "Visible"), v); }
    CMDBAR_ESTADO(Nuevo) CMDBAR_ESTADO(Borrar) CMDBAR_ESTADO(Reporte) CMDBAR_ESTADO(Consulta)
    CMDBAR_ESTADO(consultar) CMDBAR_ESTADO(Planilla) CMDBAR_ESTADO(Cancelar) CMDBAR_ESTADO(Grabar)
    CMDBAR_ESTADO(Cerrar) CMDBAR_ESTADO(Cliente) CMDBAR_ESTADO(Pedido) CMDBAR_ESTADO(Remito)
    CMDBAR_ESTADO(Cajero) CMDBAR_ESTADO(Caja) CMDBAR_ESTADO(UnidadNegocio) CMDBAR_ESTADO(Importar)
    CMDBAR_ESTADO(ProcesarIA) CMDBAR_ESTADO(Pantalla) CMDBAR_ESTADO(Impresora) CMDBAR_ESTADO(Compartir)
    CMDBAR_ESTADO(Ajustes) CMDBAR_ESTADO(Cambiar) CMDBAR_ESTADO(Change) CMDBAR_ESTADO(Caus)
#undef CMDBAR_ESTADO

    // ---- Properties -----------------------------------------------------------------
    bool ImpresoraCheckable() const { return impresoraCheckable_; }
    void setImpresoraCheckable(bool v);
    bool ImpresoraChecked() const { return impresoraChecked_; }
    void setImpresoraChecked(bool v);
    bool CompartirCheckable() const { return compartirCheckable_; }
    void setCompartirCheckable(bool v);
    bool CompartirChecked() const { return compartirChecked_; }
    void setCompartirChecked(bool v);
    float GroupGap() const { return groupGap_; }
    void setGroupGap(float v);
    QString GroupBreakAfterTag() const { return groupBreakAfterTag_; }
    void setGroupBreakAfterTag(const QString& v);
    QString GroupBreakTag() const { return groupBreakAfterTag_; }
    void setGroupBreakTag(const QString& v);
    bool ShowCaptions() const { return showCaptions_; }
    void setShowCaptions(bool v);
    bool MostrarTitulo() const { return showCaptions_; }
    void setMostrarTitulo(bool v);
    QVariant ConTitulo() const { return showCaptions_; }
    void setConTitulo(const QVariant& v);
    bool Horizontal() const { return horizontal_; }
    void setHorizontal(bool v);
    bool ModoHorizontal() const { return horizontal_; }
    void setModoHorizontal(bool v);
    bool AutoOrientacion() const { return autoOrientacion_; }
    void setAutoOrientacion(bool v);
    QVariant Enabled() const { return barEnabled_; }
    void setEnabled(const QVariant& v);
    float ItemHeight() const { return itemHeight_; }
    void setItemHeight(float v);
    float ItemGap() const { return itemGap_; }
    void setItemGap(float v);
    float TopOffset() const { return topOffset_; }
    void setTopOffset(float v);
    float TopBotones() const { return topOffset_; }
    void setTopBotones(float v);
    float ButtonGap() const { return itemGap_; }
    void setButtonGap(float v);
    float SeparacionBotones() const { return itemGap_; }
    void setSeparacionBotones(float v);
    float IconSize() const { return iconSize_; }
    void setIconSize(float v);
    qint16 IconPx() const { return iconPx_; }
    void setIconPx(qint16 v);
    qint16 TamanoIcono() const { return iconPx_; }
    void setTamanoIcono(qint16 v);
    QString ImageFolder() const { return imageFolder_; }
    void setImageFolder(const QString& v);
    bool DebugMode() const { return debugMode_; }
    void setDebugMode(bool v);
    QString ContextUserName() const { return contextUserName_; }
    void setContextUserName(const QString& v);
    QString ContextDbName() const { return contextDbName_; }
    void setContextDbName(const QString& v);
    bool EstiloVSCode() const { return estiloVSCode_; }
    void setEstiloVSCode(bool v);
    qint16 Estilo() const { return styleNumber_; }
    void setEstilo(qint16 v);
    qint16 Theme() const { return styleNumber_; }
    void setTheme(qint16 v) override;
    VbColor NormalBackColor() const { return normalBackColor_; }
    void setNormalBackColor(VbColor v);
    VbColor ActiveBackColor() const { return activeBackColor_; }
    void setActiveBackColor(VbColor v);
    VbColor ActiveBarColor() const { return activeBarColor_; }
    void setActiveBarColor(VbColor v);

    // ---- Stored properties and life events --------------------------------------------
    // Values of a bar newly placed on a window.
    void InitProperties();
    // Loads the bar's stored properties (every load of its window).
    void ReadProperties(const PropertyBag& bag);
    // Saves them (the window is saved).
    void WriteProperties(PropertyBag& bag) const;

    // ---- State, for windows and tests ---------------------------------------------------
    int ItemCount() const { return itemCount_; }
    int SlotUpper() const { return slotUpper_; }
    int ActiveIndex() const { return activeIndex_; }
    int HoverIndex() const { return hoverIndex_; }
    int ElementUpper() const { return elementUpper_; }
    const BarItem& item(int slot) const { return items_.at(size_t(slot)); }
    const Elemento& elemento(int slot) const { return elems_.at(size_t(slot)); }
    int FindItem(const QString& tag) const;
    QString captionFont() const { return captionFont_; }
    // The horizontal orientation the last layout chose.
    bool horizontalEnUso() const { return horizontalEnUso_; }
    // The panel fill of the last layout (empty when none), in twips.
    QRect panelFill() const { return panel_; }
    // Twips of the bar's inner size.
    int anchoTwips() const;
    int altoTwips() const;
    // The folder icon files are looked for in.
    QString ResolveImageFolder() const;
    // The icon file for the item's present state ("" when none).
    QString IconFileForState(int i) const;
    // The slot whose element is at a point in pixels, -1 for the bar's own surface.
    int slotEn(const QPoint& px) const;
    // Mouse over and activation of a slot, as the elements' events call them.
    void SetHover(int i);
    void ClickItem(int i);
    // The caption as shown in a width (twips).
    QString FitCaption(int i, const QString& caption, double maxWidth) const;

signals:
    void click(QString BTag);
    void CheckClick(QString BTag, bool Checked);
    // The property-changed notice to the window.
    void propertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool event(QEvent* e) override;

private:
    // Items.
    void EnsureCapacity(int n);
    void ResetSlot(int i);
    void AddDefaultItem(const QString& tag, const QString& caption, const QString& toolTip);
    bool IsItemUsable(const QString& tag) const;
    bool ItemCheckableAt(int i) const;
    bool ItemCheckedAt(int i) const;
    void SetItemCheckedAt(int i, bool v);
    void setCheckableAt(int i, bool v);
    void creacion();
    // Layout and painting.
    void LoadItemElements(int upper);
    void LayoutBar();
    void PaintItem(int i);
    void PlaceItemParts(int i);
    void RepaintItem(int i);
    int CountVisibleItems() const;
    bool ItemHasIcon(int i) const;
    void DrawCheckBox(int i, VbColor back);
    void DrawAttentionDot(int i, VbColor back);
    void ApplyCaptionFont();
    // Icons.
    void LoadBasePictures();
    void SetBaseIcon(int i, const QString& tag);
    void ResetToBaseIcon(int i);
    void LoadItemIcon(int i);
    void buscaIconos(int i, const QString& folder);
    void DrawItemIcon(int i);
    bool DrawPngIcon(int i, const QString& file, double width, double height);
    // Styles.
    qint16 IniStyle() const;
    void aviso(const char* name) { emit propertyChanged(QString::fromLatin1(name)); }

    std::vector<BarItem> items_;
    std::vector<Elemento> elems_;
    int itemCount_ = 0;
    int slotUpper_ = 0;
    int activeIndex_ = -1;
    int hoverIndex_ = -1;
    int pressIndex_ = -2;
    bool barEnabled_ = true;
    bool impresoraCheckable_ = false, impresoraChecked_ = false;
    bool compartirCheckable_ = false, compartirChecked_ = false;
    int updateDepth_ = 0;
    bool layoutPending_ = false;
    qint16 styleNumber_ = 2;
    bool basePicturesLoaded_ = false;
    int elementUpper_ = 0;
    double captionFontSize_ = 0;
    int captionAlignment_ = 0;
    QString captionFont_ = QStringLiteral("Segoe UI");

    float itemHeight_ = 520, itemGap_ = 0, topOffset_ = 10, groupGap_ = 0, iconSize_ = 630;
    QString groupBreakAfterTag_;
    qint16 iconPx_ = 42;
    bool showCaptions_ = true, horizontal_ = false, autoOrientacion_ = true;
    VbColor normalBackColor_ = ctl::rgb(52, 52, 52), activeBackColor_ = ctl::rgb(64, 64, 64),
            activeBarColor_ = ctl::rgb(255, 255, 255);
    QString imageFolder_, contextUserName_, contextDbName_;
    bool debugMode_ = false, estiloVSCode_ = false;

    bool horizontalEnUso_ = false;
    QRect panel_;
};

} // namespace cmdbar
