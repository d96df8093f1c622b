/*
 * Gives windows their look and fills the status bar. A style number picks a row of kPieles, which
 * supplies both the style sheet and the command-bar theme; LeeApariencia reads that number, the
 * font and its size from the configuration, and AplicarEstiloFormulario applies them to a window
 * and its controls. CargaBarraEstado writes the panels from a ConexionBarra, whose two functions
 * stand between it and the database, so it can run on conexionPrincipal or on another source. It
 * also gives the global gCaja a value when that is empty.
 */
#include "app/look.h"

#include "app/globals.h"
#include "db/dbdll.h"
#include "db/quoting.h"
#include "platform/companion/globales.h"
#include "platform/controls/control.h"
#include "platform/controls/statusbar.h"
#include "platform/controls/textbox.h"
#include "platform/controls/units.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QStyle>
#include <QWidget>

#include <array>
#include <cmath>

namespace app {

namespace {

// Style number, the suite's skin, its command-bar theme, and its colours.
// The last row stands for every style not listed.
constexpr std::array<Piel, 6> kPieles = {{
    {0, "Styles\\Office2007.cjstyles", "", 1, "#dfe8f6", "#ffffff", "#c4d9f2", "#8db2e3", "#15428b", "#ffe28a",
     "#c9daf0"},
    {1, "Styles\\Vista.cjstyles", "", 2, "#eef2f7", "#fdfdfd", "#dce3ec", "#8e9db3", "#1e2a3a", "#d5ecfb", "#dfe6ef"},
    {2, "Styles\\WinXP.Luna.cjstyles", "", 3, "#ece9d8", "#ffffff", "#d6d0c0", "#003c74", "#000000", "#fbe9b5",
     "#d9d5c4"},
    {3, "Styles\\WinXP.Royale.cjstyles", "", 4, "#ebeef4", "#ffffff", "#d3d9e6", "#3f5a8a", "#0a1a33", "#c8d8f3",
     "#d6dceb"},
    {4, "Styles\\iTunes", "Normalitunes.ini", 5, "#e2e2e2", "#f7f7f7", "#c9c9c9", "#8a8a8a", "#2a2a2a", "#dcdcdc",
     "#b9b9b9"},
    {-1, "Styles\\Office2007.cjstyles", "", 2, "#dfe8f6", "#ffffff", "#c4d9f2", "#8db2e3", "#15428b", "#ffe28a",
     "#c9daf0"},
}};

// Fonts above this size are headings and keep their look.
constexpr double kTamanoMaximoFuente = 12;

// The dynamic property the style sheets select flat borders by.
constexpr char kPlano[] = "plano";

// Compares whole type names without regard to case; a partial match does not count.
bool esTipo(const QString& tipo, std::initializer_list<const char*> nombres) {
    for (const char* n : nombres)
        if (tipo.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Qt works out property selectors when a widget is polished, so setting the property alone may
// leave an already styled widget unchanged. Unpolishing and polishing again makes the
// [plano="true"] rules take effect.
void marcaPlano(QWidget* w) {
    w->setProperty(kPlano, true);
    w->style()->unpolish(w);
    w->style()->polish(w);
}

// Reads "the leading number of the text" as the configuration file holds it.
double numeroDelTexto(const QString& texto) { return vb::Val(texto.trimmed()); }

} // namespace

// ---- Skins ---------------------------------------------------------------------------

const Piel& pielDeEstilo(int estilo) {
    // Style 7 is in no row and gets the last one, which has the colours of style 0 but theme 2
    // instead of 1. The last row must therefore stay last when styles are added.
    for (const Piel& p : kPieles)
        if (p.estilo == estilo)
            return p;
    return kPieles.back();
}

qint16 EstiloATema(qint16 estilo) { return pielDeEstilo(estilo).tema; }

QString hojaDeEstilo(const Piel& p) {
    // The selector name "plano" is written out here and must stay equal to kPlano, or the flat
    // borders are lost without any error.
    QString qss = QStringLiteral(
        "QDialog, QMainWindow { background-color: %1; }\n"
        "QPushButton { color: %5; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2, stop:1 %3);"
        " border: 1px solid %4; border-radius: 3px; padding: 3px 12px; }\n"
        "QPushButton:hover { background-color: %6; }\n"
        "QPushButton:pressed { background-color: %3; }\n"
        "QPushButton:disabled { color: #8c8c8c; }\n"
        "QLineEdit[plano=\"true\"], QPlainTextEdit[plano=\"true\"] { border: 1px solid %4; padding: 1px 2px; }\n"
        "QTabWidget::pane { border: 1px solid %4; }\n"
        "QTabBar::tab { background-color: %7; border: 1px solid %4; padding: 3px 10px; }\n"
        "QTabBar::tab:selected { background-color: %1; }\n"
        "QGroupBox { border: 1px solid %4; border-radius: 3px; margin-top: 10px; }\n"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }\n"
        "QStatusBar { background-color: %7; }\n"
        "QHeaderView::section { background-color: %7; border: 0px; border-right: 1px solid %4;"
        " border-bottom: 1px solid %4; padding: 2px 4px; }\n");
    // One call fills all seven places, so the order of the arguments is what ties a colour to its
    // use: the sixth, realce, is the hover colour and the seventh, barra, colours tabs, status bar
    // and headers.
    return qss.arg(QLatin1String(p.fondo), QLatin1String(p.botonAlto), QLatin1String(p.botonBajo),
                   QLatin1String(p.borde), QLatin1String(p.texto), QLatin1String(p.realce), QLatin1String(p.barra));
}

// ---- Configuration ------------------------------------------------------------------

QString seccionApariencia(const QString& usuario, const QString& base, const QString& sufijo) {
    // The suffix follows the database name directly and keeps its case: "ana", "emp" and "Font"
    // give "ANA_EMPFont".
    return usuario.toUpper() + QStringLiteral("_") + base.toUpper() + sufijo;
}

// Each of the three values sits in a section of its own whose suffix equals the key, for example
// key "FontSize" in section "ANA_EMPFontSize".
Apariencia LeeApariencia(const QString& usuario, const QString& base) {
    const vexalon2::ArchivoIni& ini = vexalon2::gArchivoIni();
    const QString archivo = QStringLiteral("zt417mx.ini");
    Apariencia a;
    a.fuente = ini.LeeIni(archivo, seccionApariencia(usuario, base, QStringLiteral("Font")), QStringLiteral("Font"),
                          QStringLiteral("Segoe UI"))
                   .trimmed();
    // Text that does not start with a number reads as 0, as with Val in Visual Basic;
    // AplicarEstiloFormulario then leaves the font sizes alone.
    a.tamano = numeroDelTexto(ini.LeeIni(archivo, seccionApariencia(usuario, base, QStringLiteral("FontSize")),
                                        QStringLiteral("FontSize"), QStringLiteral("9")));
    // A style that does not fit 16 bits is not taken: the style stays 0.
    const double estilo = std::nearbyint(numeroDelTexto(ini.LeeIni(
        archivo, seccionApariencia(usuario, base, QStringLiteral("Styles")), QStringLiteral("Styles"),
        QStringLiteral("4"))));
    // The range is tested while the value is still a double, because converting one that does not
    // fit qint16 is undefined in C++. 40000 gives style 0, whereas 300 fits, is kept, and ends up
    // on the last row of kPieles.
    a.estilo = (estilo >= -32768 && estilo <= 32767) ? qint16(estilo) : qint16(0);
    return a;
}

// ---- Windows --------------------------------------------------------------------------

void AplicarEstiloFormulario(QWidget* formulario, bool aplicarBordes, const Apariencia& a) {
    if (!formulario)
        return;
    const Piel& piel = pielDeEstilo(a.estilo);
    const qint16 tema = EstiloATema(a.estilo);
    // Collected once and walked twice: first for fonts and borders, then for the command bars.
    const QList<QWidget*> controles = ctl::controls(formulario);

    // For the window named FRMMdi only the fonts and borders are skipped; the skin and the bar
    // themes below still apply to it.
    if (formulario->objectName().compare(QLatin1String("FRMMdi"), Qt::CaseInsensitive) != 0) {
        for (QWidget* w : controles) {
            const QString tipo = ctl::typeName(w);
            if (esTipo(tipo, {"CommandButton", "Label", "TextBox", "CheckBox", "OptionButton", "ComboBox", "ListBox",
                              "SSTab", "ListView", "MSFlexGrid"})) {
                QFont f = w->font();
                // Marlett draws symbols in place of letters, so another family would turn a
                // control's arrow or cross into plain characters.
                const bool simbolos = f.family().compare(QLatin1String("Marlett"), Qt::CaseInsensitive) == 0;
                // A 12-point font is still changed, a 14-point one is not. Qt gives -1 as the
                // point size of a font set in pixels, so such a font passes this test too.
                if (!simbolos && f.pointSizeF() <= kTamanoMaximoFuente) {
                    // Family and size are independent: an empty name or a size of 0 leaves just
                    // that part of the font as it was.
                    if (!a.fuente.isEmpty())
                        f.setFamily(a.fuente);
                    if (a.tamano > 0)
                        f.setPointSizeF(a.tamano);
                    w->setFont(f);
                }
            }
            if (!aplicarBordes)
                continue;
            if (esTipo(tipo, {"TextBox"})) {
                // The style sheet selects QLineEdit and QPlainTextEdit, so the inner editor needs
                // the mark itself, not only the control around it. The cast is tested because the
                // type was matched by name alone.
                if (auto* t = qobject_cast<ctl::TextBox*>(w)) {
                    t->setBorderStyle(1);
                    marcaPlano(t->editor());
                }
                marcaPlano(w);
            } else if (esTipo(tipo, {"ComboBox", "CommandButton"})) {
                marcaPlano(w);
            }
        }
    }

    // The skin covers the window and everything in it.
    formulario->setProperty("skin", QString::fromLatin1(piel.ruta));
    // Set on the window, the sheet reaches its child widgets as well, so none of them needs one of
    // its own.
    formulario->setStyleSheet(hojaDeEstilo(piel));

    for (QWidget* w : controles) {
        if (!esTipo(ctl::typeName(w), {"UtilQvBar", "UtilQv"}))
            continue;
        // A control may carry one of the two type names without implementing TemaBarraComandos; it
        // is then passed over.
        if (auto* barra = dynamic_cast<TemaBarraComandos*>(w)) {
            barra->setTheme(tema);
            // A fresh copy for each bar: should ApplyColorStyle change its argument, the next bar
            // still starts from the same theme.
            qint16 t = tema;
            barra->ApplyColorStyle(t);
        }
    }
}

void AplicarEstiloFormulario(QWidget* formulario, bool aplicarBordes) {
    // The settings are looked up by UsuarioWindows and not by gUsuarioLogeado, so logging in as
    // another application user does not by itself change the look.
    AplicarEstiloFormulario(formulario, aplicarBordes,
                            LeeApariencia(vexalon2::gEntorno().UsuarioWindows(), db::gBaseDatos().gDbName));
}

void AsignaIconoFormulario(QWidget* formulario) {
    if (!formulario)
        return;
    QIcon icono = QGuiApplication::windowIcon();
    if (icono.isNull()) {
        // Looked up in the current directory, not in the program's folder, so the result depends
        // on where the process was started. With no icon from either source the window keeps the
        // one it has.
        const QString archivo = QDir::current().filePath(QStringLiteral("suite.ico"));
        if (QFileInfo::exists(archivo))
            icono = QIcon(archivo);
    }
    if (!icono.isNull())
        formulario->setWindowIcon(icono);
    // Pending events are handled here, so other handlers may run before this call returns.
    ui::port().processEvents();
}

// ---- Status bar -----------------------------------------------------------------------

ConexionBarra conexionPrincipal() {
    db::DB_Dll& base = db::gBaseDatos();
    ConexionBarra cx;
    cx.servidor = base.gServidor;
    cx.dbName = base.gDbName;
    cx.usuario = base.gUsuario;
    // Neither function captures anything: each asks gBaseDatos when it is called, so it uses the
    // connection as it is then.
    cx.descripcionCaja = [](const QString& vista, const QString& caja) {
        return db::gBaseDatos()
            .DatosTabla(vista, caja, QStringLiteral("Descripcion"), QStringLiteral("IdCajas"), 8, QString(), true, true)
            .text();
    };
    cx.ejecuta = [](const QString& sentencia) { db::gBaseDatos().EjecutaConsultaSQL(sentencia); };
    return cx;
}

QString textoVersion() {
    QStringList partes = QCoreApplication::applicationVersion().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    while (partes.size() < 3)
        partes << QStringLiteral("0");
    return QStringLiteral("V.") + partes.mid(0, 3).join(QLatin1Char('.'));
}

QString sqlAltaCaja(const QString& caja) {
    // Only the key goes through CompletaCodigo; the description keeps the number as it came, so
    // "1" is described as "CAJA 1". Both values pass through quoteText because they become part of
    // the statement's text.
    const QString codigo = vexalon2::gUtiles().CompletaCodigo(caja.trimmed(), 4);
    return QStringLiteral("INSERT INTO @Admin_V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES(") + db::quoteText(codigo) +
           QStringLiteral(",") + db::quoteText(QStringLiteral("CAJA ") + caja) + QStringLiteral(")");
}

void CargaBarraEstado(ctl::StatusBar& barra, const QString& mensaje, const ConexionBarra& cx) {
    ctl::StatusPanels& panels = barra.Panels();
    auto panel = [&](const char* clave) { return panels.find(QLatin1String(clave)); };
    auto texto = [&](const char* clave, const QString& t) {
        // A bar without a panel of this key is allowed; the text is then dropped.
        if (ctl::StatusPanel* p = panel(clave))
            p->setText(t);
    };

    texto("MENSAJE", mensaje);
    // The panel's own text serves as the mark that the bar is filled. It gets the prefix "Srv: "
    // below, so it is not empty even when the server name is.
    if (ctl::StatusPanel* srv = panel("SERVER"); srv && !srv->Text().isEmpty())
        return;   // later calls only change the message

    static constexpr std::array<double, 7> kAnchos = {0.05, 0.15, 0.15, 0.15, 0.10, 0.10, 0.30};
    const int ancho = ctl::widthTwips(&barra);
    // The shares add up to 1: a bar 10000 twips wide gives 500, 1500, 1500, 1500, 1000, 1000 and
    // 3000. Panels are counted from 1, and a bar with fewer panels ends the loop early.
    for (int i = 0; i < int(kAnchos.size()) && i < panels.Count(); ++i)
        panels.Item(i + 1).setWidth(qRound(ancho * kAnchos[size_t(i)]));

    texto("SERVER", QStringLiteral("Srv: ") + cx.servidor);
    texto("USUARIO", QStringLiteral("Uid: ") + (gUsuarioLogeado.isEmpty() ? cx.usuario : gUsuarioLogeado));
    texto("BASEDEDATOS", QStringLiteral("Db: ") + cx.dbName);

    // Must come before the lookups and the insert, which all use gCaja. Being global, the "1" is
    // also what MenuExes hands to the programs it starts.
    if (gCaja.isEmpty())
        gCaja = QStringLiteral("1");
    // A missing function, a failed query and a register without a description all come out as
    // empty text.
    auto descripcion = [&](const QString& vista) {
        try {
            return cx.descripcionCaja ? cx.descripcionCaja(vista, gCaja) : QString();
        } catch (const core::VbError&) {
            return QString();
        }
    };
    // An empty description is taken to mean that the register does not exist yet, so a failed
    // lookup leads to an insert as well.
    if (descripcion(QStringLiteral("@Admin_V_TA_Cajas")).trimmed().isEmpty() && cx.ejecuta) {
        try {
            cx.ejecuta(sqlAltaCaja(gCaja));
        } catch (const core::VbError&) {
            // the panel then shows the number alone
        }
    }
    // Queried again so that a register added just above can show its description: "1 CAJA 1".
    texto("CAJA", gCaja + QStringLiteral(" ") + descripcion(QStringLiteral("V_TA_Cajas")));
    texto("VERSION", textoVersion());

    // Comes last because it copies the finished texts; the tooltip lets the user read a text that
    // its panel is too narrow to show.
    for (const char* clave : {"SERVER", "USUARIO", "BASEDEDATOS", "CAJA"})
        if (ctl::StatusPanel* p = panel(clave))
            p->setToolTipText(p->Text());
}

void CargaBarraEstado(ctl::StatusBar& barra, const QString& mensaje) {
    CargaBarraEstado(barra, mensaje, conexionPrincipal());
}

} // namespace app
