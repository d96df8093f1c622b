// The command bar's properties: the item states of the standard tags, the
// layout and look properties with the rule of each assignment, the values of
// a newly placed bar, and the bar's saving and loading with its window.
#include "cmdbar/estilos.h"
#include "cmdbar/utilqv.h"

#include "platform/core/vberror.h"
#include "platform/vb/convert.h"
#include "platform/vb/value.h"

#include <QCoreApplication>

#include <array>

namespace cmdbar {

namespace {

// One row ties a property stem to the tag of its item and to the key its states are stored under.
// A null clave marks a second name of an item whose states are stored by another row; loading and
// saving skip it.
struct Stem {
    const char* propiedad;   // property stem
    const char* tag;
    const char* clave;       // stored key stem (written; read without regard to case)
};

// The 24 property stems; "Consulta" and "consultar" address one item and
// one stored key.
constexpr std::array<Stem, 24> Stems{{
    {"Nuevo", "NUEVO", "Nuevo"},
    {"Borrar", "BORRAR", "Borrar"},
    {"Reporte", "REPORTE", "Reporte"},
    {"Consulta", "CONSULTAR", "consultar"},
    {"consultar", "CONSULTAR", nullptr},
    {"Planilla", "PLANILLA", "Planilla"},
    {"Cancelar", "CANCELAR", "Cancelar"},
    {"Grabar", "GRABAR", "Grabar"},
    {"Cerrar", "CERRAR", "Cerrar"},
    {"Cliente", "CLIENTE", "Cliente"},
    {"Pedido", "PEDIDO", "Pedido"},
    {"Remito", "REMITO", "Remito"},
    {"Cajero", "CAJERO", "Cajero"},
    {"Caja", "CAJA", "Caja"},
    {"UnidadNegocio", "UNIDADNEGOCIO", "UnidadNegocio"},
    {"Importar", "IMPORTAR", "Importar"},
    {"ProcesarIA", "PROCESARIA", "ProcesarIA"},
    {"Pantalla", "PANTALLA", "Pantalla"},
    {"Impresora", "IMPRESORA", "Impresora"},
    {"Compartir", "COMPARTIR", "Compartir"},
    {"Ajustes", "AJUSTES", "Ajustes"},
    {"Cambiar", "CAMBIAR", "Cambiar"},
    {"Change", "CHANGE", "Change"},
    {"Caus", "CAUS", "Caus"},
}};

// Converts by Visual Basic's rules for booleans instead of Qt's. Callers convert before they
// change the state in question.
bool aBooleano(const QVariant& v) { return vb::CBool(vb::Value::fromVariant(v)); }

// Keeps the value a 16-bit integer inside the QVariant; a plain qint16 would be widened to int.
QVariant corto(qint16 v) { return QVariant::fromValue<short>(v); }
QVariant largo(VbColor c) { return QVariant(qint32(c)); }

// Ends a batch update on every way out of the loader.
struct FinLote {
    // The guard only closes the batch: BeginUpdate must have been called before it is created, and
    // the bar must outlive it.
    UtilQv& barra;
    ~FinLote() { barra.EndUpdate(); }
};

} // namespace

// ---- Item states -------------------------------------------------------------------------

QVariant UtilQv::estadoItem(const QString& propiedad) {
    // The name is taken apart as stem plus suffix: "GrabarEnabled" gives the stem "Grabar" and the
    // item GRABAR. Letter case does not matter.
    const bool enabled = propiedad.endsWith(QLatin1String("Enabled"), Qt::CaseInsensitive);
    const bool visible = propiedad.endsWith(QLatin1String("Visible"), Qt::CaseInsensitive);
    // Both suffixes have seven letters, so one cut serves either. A name with neither suffix may
    // be cut anywhere, but the loop does not accept it and it ends in error 438.
    const QString stem = propiedad.left(propiedad.size() - 7);
    for (const Stem& s : Stems) {
        if ((enabled || visible) && stem.compare(QLatin1String(s.propiedad), Qt::CaseInsensitive) == 0) {
            // An empty bar first receives its default items, so that there is a state to read.
            if (itemCount_ == 0)
                LoadDefaultItems();
            const QString tag = QString::fromLatin1(s.tag);
            return enabled ? ItemEnabled(tag) : ItemVisible(tag);
        }
    }
    throw core::VbError(438, QStringLiteral("Object doesn't support this property or method"));
}

void UtilQv::setEstadoItem(const QString& propiedad, const QVariant& valor) {
    // Takes the name apart in the same way as estadoItem; the two must accept the same names.
    const bool enabled = propiedad.endsWith(QLatin1String("Enabled"), Qt::CaseInsensitive);
    const bool visible = propiedad.endsWith(QLatin1String("Visible"), Qt::CaseInsensitive);
    const QString stem = propiedad.left(propiedad.size() - 7);
    for (const Stem& s : Stems) {
        if ((enabled || visible) && stem.compare(QLatin1String(s.propiedad), Qt::CaseInsensitive) == 0) {
            if (itemCount_ == 0)
                LoadDefaultItems();
            const bool b = aBooleano(valor);   // a type mismatch changes nothing
            const QString tag = QString::fromLatin1(s.tag);
            if (enabled)
                SetItemEnabled(tag, b);
            else
                SetItemVisible(tag, b);
            // The notice uses the table's spelling and not the caller's: an assignment to
            // "grabarENABLED" is announced as "GrabarEnabled".
            emit propertyChanged(QString::fromLatin1(s.propiedad) + (enabled ? QStringLiteral("Enabled")
                                                                             : QStringLiteral("Visible")));
            return;
        }
    }
    throw core::VbError(438, QStringLiteral("Object doesn't support this property or method"));
}

// ---- Check flags of IMPRESORA and COMPARTIR -----------------------------------------------------

void UtilQv::setImpresoraCheckable(bool v) {
    impresoraCheckable_ = v;
    // Without a check box no check may remain; otherwise the item would come back checked when the
    // box is switched on again.
    if (!v)
        impresoraChecked_ = false;
    LayoutBar();
    aviso("ImpresoraCheckable");
}

void UtilQv::setImpresoraChecked(bool v) {
    // While the item is not checkable the assignment is dropped without layout or notice, so the
    // checkable flag has to be set first.
    if (!impresoraCheckable_)
        return;
    impresoraChecked_ = v;
    LayoutBar();
    aviso("ImpresoraChecked");
}

void UtilQv::setCompartirCheckable(bool v) {
    compartirCheckable_ = v;
    // Same rule as for IMPRESORA: switching the box off also clears the check.
    if (!v)
        compartirChecked_ = false;
    LayoutBar();
    aviso("CompartirCheckable");
}

void UtilQv::setCompartirChecked(bool v) {
    // Dropped silently while COMPARTIR is not checkable.
    if (!compartirCheckable_)
        return;
    compartirChecked_ = v;
    LayoutBar();
    aviso("CompartirChecked");
}

// ---- Layout and look -----------------------------------------------------------------------------

void UtilQv::setGroupGap(float v) {
    // A negative gap becomes 0, so a group break cannot pull the next group closer.
    groupGap_ = v < 0 ? 0 : v;
    LayoutBar();
    aviso("GroupGap");
}

void UtilQv::setGroupBreakAfterTag(const QString& v) {
    // Stored trimmed and in capitals, the form in which LayoutBar compares it with the item tags.
    groupBreakAfterTag_ = v.trimmed().toUpper();
    LayoutBar();
    aviso("GroupBreakAfterTag");
}

// A second name for the same field as setGroupBreakAfterTag; only the announced property name
// differs.
void UtilQv::setGroupBreakTag(const QString& v) {
    groupBreakAfterTag_ = v.trimmed().toUpper();
    LayoutBar();
    aviso("GroupBreakTag");
}

void UtilQv::setShowCaptions(bool v) {
    showCaptions_ = v;
    LayoutBar();
    aviso("ShowCaptions");
}

// Shares showCaptions_ with ShowCaptions and ConTitulo. Each setter announces its own name, so a
// listener to one of them is not told of a change made through another.
void UtilQv::setMostrarTitulo(bool v) {
    showCaptions_ = v;
    LayoutBar();
    aviso("MostrarTitulo");
}

void UtilQv::setConTitulo(const QVariant& v) {
    showCaptions_ = aBooleano(v);
    LayoutBar();
    aviso("ConTitulo");
}

void UtilQv::setHorizontal(bool v) {
    horizontal_ = v;
    // Choosing a direction by hand ends the automatic one; LayoutBar would otherwise ignore the
    // value while the flag is set.
    autoOrientacion_ = false;
    LayoutBar();
    aviso("Horizontal");
}

void UtilQv::setModoHorizontal(bool v) {
    horizontal_ = v;
    autoOrientacion_ = false;
    LayoutBar();
    aviso("ModoHorizontal");
}

void UtilQv::setAutoOrientacion(bool v) {
    // The direction assigned by hand is kept, so it applies again once the automatic choice is
    // switched off.
    autoOrientacion_ = v;
    LayoutBar();
    aviso("AutoOrientacion");
}

void UtilQv::setEnabled(const QVariant& v) {
    // The flag is kept apart from the states of the items. PaintItem combines both, so enabling
    // the bar again brings back each item's own state.
    barEnabled_ = aBooleano(v);
    // A disabled bar must not keep an item marked as the one under the mouse.
    if (!barEnabled_)
        hoverIndex_ = -1;
    LayoutBar();
    aviso("Enabled");
}

void UtilQv::setItemHeight(float v) {
    // 480 twips is the least height accepted here, the same height LayoutBar uses when none is
    // set.
    itemHeight_ = v < 480 ? 480 : v;
    LayoutBar();
    aviso("ItemHeight");
}

void UtilQv::setItemGap(float v) {
    // Negative gaps move the tiles closer, down to -300. In a vertical bar with captions and tiles
    // of 520 the usual step of 520 + 400 + 20 = 940 can so shrink to 640.
    itemGap_ = v < -300 ? -300 : v;
    LayoutBar();
    aviso("ItemGap");
}

void UtilQv::setTopOffset(float v) {
    topOffset_ = v;
    LayoutBar();
    aviso("TopOffset");
}

void UtilQv::setTopBotones(float v) {
    // The other setter stores the value, lays out the bar and announces TopOffset; the notice for
    // TopBotones follows it.
    setTopOffset(v);
    aviso("TopBotones");
}

void UtilQv::setButtonGap(float v) {
    itemGap_ = v < -300 ? -300 : v;
    LayoutBar();
    aviso("ButtonGap");
}

void UtilQv::setSeparacionBotones(float v) {
    // Goes through setButtonGap, so the lower limit holds here too and two notices are sent.
    setButtonGap(v);
    aviso("SeparacionBotones");
}

void UtilQv::setIconSize(float v) {
    // A size of zero or less is ignored, unlike in setIconPx, where it selects 42 pixels.
    if (v <= 0)
        return;
    iconSize_ = v;
    // Twips and pixels describe one size and are kept in step. A positive size too small for a
    // whole pixel gives 42 pixels, while iconSize_ keeps the assigned value.
    const qint16 px = TwipsToPixels(v);
    iconPx_ = px <= 0 ? 42 : px;
    LayoutBar();
    aviso("IconSize");
}

void UtilQv::setIconPx(qint16 v) {
    iconPx_ = v <= 0 ? 42 : v;
    // Here the pixels lead, and the size in twips is recomputed from them.
    iconSize_ = PixelsToTwips(iconPx_);
    LayoutBar();
    aviso("IconPx");
}

void UtilQv::setTamanoIcono(qint16 v) {
    setIconPx(v);
    aviso("TamanoIcono");
}

void UtilQv::setImageFolder(const QString& v) {
    // The icons come from this folder, so they are refreshed instead of just laying out the bar.
    imageFolder_ = WithBackslash(v);
    RefreshIcons();
    aviso("ImageFolder");
}

void UtilQv::setDebugMode(bool v) {
    debugMode_ = v;
    aviso("DebugMode");
}

// The style number the settings hold for the current user and database. It depends on both context
// fields, so their setters ask for it again after each change.
qint16 UtilQv::IniStyle() const { return NormalizeStyle(ThemeFromIni(contextUserName_, contextDbName_)); }

void UtilQv::setContextUserName(const QString& v) {
    contextUserName_ = v.trimmed();
    qint16 s = IniStyle();
    // The new context may bring another style; applying it also replaces colours assigned one by
    // one.
    ApplyColorStyle(s);
    aviso("ContextUserName");
}

void UtilQv::setContextDbName(const QString& v) {
    contextDbName_ = v.trimmed();
    qint16 s = IniStyle();
    ApplyColorStyle(s);
    aviso("ContextDbName");
}

void UtilQv::setEstiloVSCode(bool v) {
    // Switching the look on overwrites colours, sizes, gap and direction. Switching it off clears
    // the flag alone and leaves those values as they are.
    estiloVSCode_ = v;
    if (v)
        AplicarEstiloVSCode(showCaptions_, iconPx_);
    LayoutBar();
    aviso("EstiloVSCode");
}

void UtilQv::setEstilo(qint16 v) {
    qint16 s = NormalizeStyle(v);
    // The assigned style holds until the context or Theme is assigned, as these apply the style of
    // the settings again.
    ApplyColorStyle(s);
    aviso("Estilo");
}

void UtilQv::setTheme(qint16) {
    // The theme always comes from the settings, whatever was assigned.
    qint16 s = IniStyle();
    ApplyColorStyle(s);
    aviso("Theme");
}

void UtilQv::setNormalBackColor(VbColor v) {
    // An own colour lasts until the next ApplyColorStyle or AplicarEstiloVSCode, which set all
    // three colours.
    normalBackColor_ = v;
    LayoutBar();
    aviso("NormalBackColor");
}

void UtilQv::setActiveBackColor(VbColor v) {
    activeBackColor_ = v;
    LayoutBar();
    aviso("ActiveBackColor");
}

void UtilQv::setActiveBarColor(VbColor v) {
    activeBarColor_ = v;
    LayoutBar();
    aviso("ActiveBarColor");
}

// Brings the number into the known range, stores it and takes the three colours that belong to it.
// The argument itself is not changed.
void UtilQv::ApplyColorStyle(qint16& nStyle) {
    const qint16 style = NormalizeStyle(nStyle);
    styleNumber_ = style;
    const ColoresEstilo c = coloresDeEstilo(style);
    normalBackColor_ = c.normalBack;
    activeBackColor_ = c.activeBack;
    activeBarColor_ = c.activeBar;
    LayoutBar();
}

// Applies a fixed set of values; the second argument has no effect and the icons get 42 pixels.
// styleNumber_ stays as it was.
void UtilQv::AplicarEstiloVSCode(bool MostrarTitulos, qint16) {
    estiloVSCode_ = true;
    // LayoutBar heeds this only while the automatic orientation is off.
    horizontal_ = false;
    showCaptions_ = MostrarTitulos;
    iconPx_ = 42;
    iconSize_ = PixelsToTwips(42);
    // Tiles without a caption below are made higher, 600 instead of 520 twips.
    itemHeight_ = showCaptions_ ? 520 : 600;
    itemGap_ = 0;
    const ColoresEstilo c = coloresVSCode();
    normalBackColor_ = c.normalBack;
    activeBackColor_ = c.activeBack;
    activeBarColor_ = c.activeBar;
    LayoutBar();
}

// ---- Newly placed, loaded and saved -----------------------------------------------------------------

void UtilQv::InitProperties() {
    // 18 is the same upper index LoadItemElements takes by default.
    EnsureCapacity(18);
    itemHeight_ = 520;
    topOffset_ = 10;
    itemGap_ = 0;
    groupGap_ = 0;
    groupBreakAfterTag_.clear();
    iconPx_ = 42;
    iconSize_ = PixelsToTwips(42);
    showCaptions_ = true;
    horizontal_ = false;
    autoOrientacion_ = true;
    activeIndex_ = hoverIndex_ = -1;
    qint16 s = IniStyle();
    ApplyColorStyle(s);
    imageFolder_.clear();
    debugMode_ = false;
    estiloVSCode_ = false;
    barEnabled_ = true;
    impresoraCheckable_ = true;
    impresoraChecked_ = false;
    compartirCheckable_ = false;
    compartirChecked_ = false;
    LoadDefaultItems();
}

// Restores the bar inside a batch update, so the many steps that ask for a layout only mark it as
// due. The plain fields are assigned directly and not through their setters, which would announce
// each one.
void UtilQv::ReadProperties(const PropertyBag& bag) {
    auto lee = [&](const char* clave, const QVariant& def) { return bag.ReadProperty(QString::fromLatin1(clave), def); };
    BeginUpdate();
    {
        FinLote fin{*this};
        barEnabled_ = lee("Enabled", true).toBool();
        // Three names lead to one field. Each read takes the previous result as its default, so
        // the last stored name wins: ConTitulo over MostrarTitulo over ShowCaptions, and true if
        // none is stored.
        bool b = lee("ShowCaptions", true).toBool();
        b = lee("MostrarTitulo", b).toBool();
        showCaptions_ = lee("ConTitulo", b).toBool();
        // The same chain: ModoHorizontal wins over Horizontal.
        b = lee("Horizontal", false).toBool();
        horizontal_ = lee("ModoHorizontal", b).toBool();
        autoOrientacion_ = lee("AutoOrientacion", true).toBool();
        // The default agrees with the one the bar is saved with, so that a
        // height of 520 survives a save and a load.
        itemHeight_ = lee("ItemHeight", 520.0f).toFloat();

        const float itemGap = lee("ItemGap", 30.0f).toFloat();
        // 32767 stands for a key that is not stored, since 0 is a valid gap.
        const float buttonGap = lee("ButtonGap", 32767.0f).toFloat();
        float separacion = 32767;
        if (buttonGap == 32767.0f)
            separacion = lee("SeparacionBotones", 32767.0f).toFloat();
        // ButtonGap goes before SeparacionBotones and that before ItemGap. An ItemGap of 30, the
        // value read when nothing is stored, counts as 0. A bag with only ItemGap 50 gives 50; one
        // with ButtonGap -400 is raised to -300 on the next line.
        float gap = buttonGap != 32767.0f ? buttonGap : separacion != 32767.0f ? separacion : (itemGap == 30 ? 0 : itemGap);
        itemGap_ = gap < -300 ? -300 : gap;

        // TopBotones serves as the default of TopOffset, which wins when both are stored.
        const float topBotones = lee("TopBotones", 10.0f).toFloat();
        topOffset_ = lee("TopOffset", topBotones).toFloat();
        groupGap_ = lee("GroupGap", 0.0f).toFloat();
        const QString breakTag = lee("GroupBreakTag", QString()).toString();
        groupBreakAfterTag_ = lee("GroupBreakAfterTag", breakTag).toString().trimmed().toUpper();

        iconSize_ = lee("IconSize", 480.0f).toFloat();
        // The size in twips supplies the default for IconPx, and that the default for TamanoIcono,
        // so the most specific stored value wins. Afterwards iconSize_ is recomputed to agree with
        // the pixels.
        const qint16 px = qint16(lee("IconPx", corto(TwipsToPixels(iconSize_))).toInt());
        iconPx_ = qint16(lee("TamanoIcono", corto(px)).toInt());
        if (iconPx_ < 1)
            iconPx_ = 42;
        iconSize_ = PixelsToTwips(iconPx_);

        // Style and colours come from the settings; the ones WriteProperties stores are not read
        // back.
        qint16 s = IniStyle();
        ApplyColorStyle(s);

        const QString programa = QCoreApplication::applicationDirPath();
        QString base = ReadIniValue(QString::fromLatin1(ArchivoConfiguracion), QStringLiteral("VexaGestion"),
                                    QStringLiteral("PathSistema"), programa);
        // A blank path in the settings falls back to the program's folder, so the image folder has
        // a base in any case.
        if (base.trimmed().isEmpty())
            base = programa;
        // Assigned directly because setImageFolder would refresh the icons now; that is done once
        // at the end.
        imageFolder_ = AddPathSeparator(base) + QStringLiteral("img_menu\\");

        contextUserName_ = lee("ContextUserName", QString()).toString();
        contextDbName_ = lee("ContextDbName", QString()).toString();
        debugMode_ = lee("DebugMode", false).toBool();
        estiloVSCode_ = lee("EstiloVSCode", false).toBool();
        impresoraCheckable_ = lee("ImpresoraCheckable", true).toBool();
        impresoraChecked_ = lee("ImpresoraChecked", false).toBool();
        compartirCheckable_ = lee("CompartirCheckable", false).toBool();
        compartirChecked_ = lee("CompartirChecked", false).toBool();
        // Has to follow ApplyColorStyle, whose colours it replaces; it also overrides the height,
        // gap and icon size read above.
        if (estiloVSCode_)
            AplicarEstiloVSCode(showCaptions_, iconPx_);

        // The items must exist before their states are read, as the loop takes the current state
        // as the default of a missing key.
        if (itemCount_ == 0)
            LoadDefaultItems();
        for (const Stem& st : Stems) {
            // The second name of CONSULTAR has no key of its own; its states are read through the
            // first.
            if (!st.clave)
                continue;
            const QString tag = QString::fromLatin1(st.tag);
            const QString clave = QString::fromLatin1(st.clave);
            SetItemEnabled(tag, bag.ReadProperty(clave + QStringLiteral("Enabled"), ItemEnabled(tag)).toBool());
            SetItemVisible(tag, bag.ReadProperty(clave + QStringLiteral("Visible"), ItemVisible(tag)).toBool());
        }
        LayoutBar();
    }
    // Runs after the inner block, when the batch has ended and the image folder is known.
    RefreshIcons();
}

// Stores the bar for ReadProperties. Where a default is given it must agree with what the loader
// arrives at when the key is missing, or a value equal to it would not survive.
void UtilQv::WriteProperties(PropertyBag& bag) const {
    auto graba = [&](const char* clave, const QVariant& v, const QVariant& def) {
        bag.WriteProperty(QString::fromLatin1(clave), v, def);
    };
    graba("Enabled", barEnabled_, true);
    // The one field is written under its three names, so whichever of them the loader prefers
    // gives the same result.
    graba("ShowCaptions", showCaptions_, true);
    graba("MostrarTitulo", showCaptions_, true);
    graba("ConTitulo", showCaptions_, true);
    graba("Horizontal", horizontal_, false);
    graba("ModoHorizontal", horizontal_, false);
    graba("AutoOrientacion", autoOrientacion_, true);
    graba("ItemHeight", itemHeight_, 520.0f);
    // The default is 0 although the loader reads a missing ItemGap as 30, because it then turns
    // that 30 into 0.
    graba("ItemGap", itemGap_, 0.0f);
    graba("ButtonGap", itemGap_, 0.0f);
    graba("SeparacionBotones", itemGap_, 0.0f);
    graba("TopOffset", topOffset_, 10.0f);
    graba("TopBotones", topOffset_, 10.0f);
    graba("GroupGap", groupGap_, 0.0f);
    graba("GroupBreakAfterTag", groupBreakAfterTag_, QString());
    graba("GroupBreakTag", groupBreakAfterTag_, QString());
    graba("IconSize", iconSize_, 480.0f);
    // 32 pixels match the 480 twips of IconSize at 15 twips per pixel, the size the loader derives
    // when none of the three keys is stored.
    graba("IconPx", corto(iconPx_), corto(32));
    graba("TamanoIcono", corto(iconPx_), corto(32));
    graba("Estilo", corto(styleNumber_), corto(2));
    graba("Theme", corto(styleNumber_), corto(2));
    graba("NormalBackColor", largo(normalBackColor_), largo(ctl::rgb(52, 52, 52)));
    graba("ActiveBackColor", largo(activeBackColor_), largo(ctl::rgb(64, 64, 64)));
    graba("ActiveBarColor", largo(activeBarColor_), largo(ctl::rgb(255, 255, 255)));
    graba("ImageFolder", imageFolder_, QString());
    graba("ContextUserName", contextUserName_, QString());
    graba("ContextDbName", contextDbName_, QString());
    graba("DebugMode", debugMode_, false);
    graba("EstiloVSCode", estiloVSCode_, false);
    graba("ImpresoraCheckable", impresoraCheckable_, true);
    graba("ImpresoraChecked", impresoraChecked_, false);
    graba("CompartirCheckable", compartirCheckable_, false);
    graba("CompartirChecked", compartirChecked_, false);
    for (const Stem& st : Stems) {
        if (!st.clave)
            continue;
        const QString tag = QString::fromLatin1(st.tag);
        const QString clave = QString::fromLatin1(st.clave);
        // The states are written without a default, two values for each of the 23 rows with a key,
        // so a load does not depend on what the default items look like.
        bag.WriteProperty(clave + QStringLiteral("Enabled"), ItemEnabled(tag));
        bag.WriteProperty(clave + QStringLiteral("Visible"), ItemVisible(tag));
    }
}

} // namespace cmdbar
