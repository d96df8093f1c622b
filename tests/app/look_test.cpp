#include "app/globals.h"
#include "app/look.h"

#include "carpetas_prueba.h"
#include "platform/controls/control.h"
#include "platform/controls/statusbar.h"
#include "platform/controls/textbox.h"
#include "support/scripted_ui.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A command bar that records what the look asks of it.
class BarraFalsa : public QWidget, public app::TemaBarraComandos {
public:
    // The type name given here decides whether the look treats the widget as a command bar;
    // implementing the interface is not enough, as the "Toolbar" instance below shows.
    explicit BarraFalsa(QWidget* padre, const char* tipo) : QWidget(padre) { ctl::setTypeName(this, QLatin1String(tipo)); }
    void setTheme(qint16 tema) override { llamadas << QStringLiteral("Theme=%1").arg(tema); }
    void ApplyColorStyle(qint16& estilo) override { llamadas << QStringLiteral("ApplyColorStyle(%1)").arg(estilo); }
    QStringList llamadas;
};

// Writes to the ini file that LeeApariencia reads. The section has to be spelled exactly as
// seccionApariencia builds it, or the value is not found and the default applies.
void graba(const QString& seccion, const QString& clave, const QString& valor) {
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), seccion, clave, valor);
}

} // namespace

TEST(Look, StyleToSkinAndTheme) {
    // Styles 0 to 4 have their own skin and a theme one higher. The other numbers tried, negative
    // ones included, fall back to the Office skin but with theme 2, so they are not the same as
    // style 0, which has theme 1.
    const struct {
        qint16 estilo;
        const char* ruta;
        const char* ini;
        qint16 tema;
    } casos[] = {
        {0, "Styles\\Office2007.cjstyles", "", 1},
        {1, "Styles\\Vista.cjstyles", "", 2},
        {2, "Styles\\WinXP.Luna.cjstyles", "", 3},
        {3, "Styles\\WinXP.Royale.cjstyles", "", 4},
        {4, "Styles\\iTunes", "Normalitunes.ini", 5},
        {7, "Styles\\Office2007.cjstyles", "", 2},
        {-1, "Styles\\Office2007.cjstyles", "", 2},
        {-3, "Styles\\Office2007.cjstyles", "", 2},
    };
    for (const auto& c : casos) {
        const app::Piel& p = app::pielDeEstilo(c.estilo);
        // Compares the characters; a plain EXPECT_EQ on these pointers would compare addresses.
        EXPECT_STREQ(p.ruta, c.ruta) << c.estilo;
        EXPECT_STREQ(p.ini, c.ini) << c.estilo;
        EXPECT_EQ(app::EstiloATema(c.estilo), c.tema) << c.estilo;
    }
    // Each skin is a style sheet of its own colours.
    EXPECT_NE(app::hojaDeEstilo(app::pielDeEstilo(0)), app::hojaDeEstilo(app::pielDeEstilo(4)));
    EXPECT_TRUE(app::hojaDeEstilo(app::pielDeEstilo(4)).contains(QLatin1String("#e2e2e2")));
}

TEST(Look, ReadPerUserAndDatabase) {
    apptest::CarpetasPrueba c;
    // Nothing has been stored yet, so these are the defaults.
    const app::Apariencia porDefecto = app::LeeApariencia(QStringLiteral("cajero"), QStringLiteral("demo"));
    EXPECT_EQ(porDefecto.fuente, QStringLiteral("Segoe UI"));
    EXPECT_EQ(porDefecto.tamano, 9);
    EXPECT_EQ(porDefecto.estilo, 4);

    // User and database are put in upper case, joined by an underscore and followed directly by
    // the key in its own case: cajero, demo and Font give CAJERO_DEMOFont.
    EXPECT_EQ(app::seccionApariencia(QStringLiteral("cajero"), QStringLiteral("demo"), QStringLiteral("Font")),
              QStringLiteral("CAJERO_DEMOFont"));
    // The stored values are untidy on purpose: the font name is trimmed, " 10 pt" is read up to
    // the text and gives 10, and "2.6" is rounded to style 3, not cut to 2.
    graba(QStringLiteral("CAJERO_DEMOFont"), QStringLiteral("Font"), QStringLiteral("  Tahoma "));
    graba(QStringLiteral("CAJERO_DEMOFontSize"), QStringLiteral("FontSize"), QStringLiteral(" 10 pt"));
    graba(QStringLiteral("CAJERO_DEMOStyles"), QStringLiteral("Styles"), QStringLiteral("2.6"));
    const app::Apariencia a = app::LeeApariencia(QStringLiteral("cajero"), QStringLiteral("demo"));
    EXPECT_EQ(a.fuente, QStringLiteral("Tahoma"));
    EXPECT_EQ(a.tamano, 10);
    EXPECT_EQ(a.estilo, 3);
    // The same user on another database reads other sections.
    EXPECT_EQ(app::LeeApariencia(QStringLiteral("cajero"), QStringLiteral("otra")).fuente, QStringLiteral("Segoe UI"));
}

TEST(Look, FontsBordersSkinAndCommandBars) {
    QWidget w;
    w.setObjectName(QStringLiteral("frmPrueba"));
    auto* simbolos = new QLabel(&w);
    // Marlett draws window symbols in place of letters, so changing the family would turn the
    // symbols into plain characters.
    QFont marlett(QStringLiteral("Marlett"));
    marlett.setPointSize(9);
    simbolos->setFont(marlett);
    auto* titulo = new ctl::TextBox(&w);
    QFont grande = titulo->font();
    // At 14 points this control must keep its size, while the label at 12 points further down is
    // brought to 10.
    grande.setPointSize(14);
    titulo->setFont(grande);
    auto* etiqueta = new QLabel(&w);
    QFont doce(QStringLiteral("Arial"));
    doce.setPointSize(12);
    doce.setBold(true);
    etiqueta->setFont(doce);
    auto* caja = new ctl::TextBox(&w);
    // Starts without a border, so the 1 expected afterwards can only come from the look.
    caja->setBorderStyle(0);
    auto* boton = new QPushButton(&w);
    auto* barra = new BarraFalsa(&w, "UtilQv");
    auto* otraBarra = new BarraFalsa(&w, "utilqvbar");
    auto* ajena = new BarraFalsa(&w, "Toolbar");   // not a command bar

    // Filled by hand, so this test depends on no ini file.
    app::Apariencia a;
    a.fuente = QStringLiteral("DejaVu Sans");
    a.tamano = 10;
    a.estilo = 0;
    app::AplicarEstiloFormulario(&w, true, a);

    EXPECT_EQ(simbolos->font().family(), QStringLiteral("Marlett"));
    EXPECT_EQ(titulo->font().pointSize(), 14);
    // QFont reports the family that was asked for, so the check holds even where that font is not
    // installed.
    EXPECT_EQ(etiqueta->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(etiqueta->font().pointSize(), 10);
    EXPECT_TRUE(etiqueta->font().bold());   // only name and size change
    EXPECT_EQ(caja->BorderStyle(), 1);
    // The mark sits on the inner editor of the text box, not on the outer control; the button
    // carries it itself.
    EXPECT_TRUE(caja->editor()->property("plano").toBool());
    EXPECT_TRUE(boton->property("plano").toBool());
    EXPECT_EQ(w.styleSheet(), app::hojaDeEstilo(app::pielDeEstilo(0)));
    // Style 0 gives theme 1, and the same number goes into both calls. List equality also fixes
    // the order, theme before colour style.
    const QStringList esperadas = {QStringLiteral("Theme=1"), QStringLiteral("ApplyColorStyle(1)")};
    EXPECT_EQ(barra->llamadas, esperadas);
    EXPECT_EQ(otraBarra->llamadas, esperadas);
    EXPECT_TRUE(ajena->llamadas.isEmpty());

    // The suite's main frame keeps its controls' fonts and borders.
    QWidget mdi;
    mdi.setObjectName(QStringLiteral("frmMDI"));
    auto* etiquetaMdi = new QLabel(&mdi);
    etiquetaMdi->setFont(doce);
    auto* barraMdi = new BarraFalsa(&mdi, "UtilQv");
    // Same settings and same arguments as before; the object name frmMDI is what sets this window
    // apart. Its command bar is still themed.
    app::AplicarEstiloFormulario(&mdi, true, a);
    EXPECT_EQ(etiquetaMdi->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(barraMdi->llamadas, esperadas);
}

TEST(Look, StatusBarFirstCallFillsLaterCallsOnlyTheMessage) {
    apptest::CarpetasPrueba c;
    // The version belongs to the whole application object, so it is kept here and put back at the
    // end.
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.2"));
    // Empty on purpose: the register then has to default to "1", and the user panel to the
    // database login.
    app::gCaja.clear();
    app::gUsuarioLogeado.clear();

    ctl::StatusBar barra;
    // The panels are found by key, except the date panel, which has none and is reached by its
    // position, 6, counted from 1.
    for (const char* clave : {"VERSION", "SERVER", "BASEDEDATOS", "USUARIO", "CAJA"})
        barra.Panels().Add(0, QLatin1String(clave));
    barra.Panels().Add(0, QString(), QString(), ctl::sbrDate);
    barra.Panels().Add(0, QStringLiteral("MENSAJE"));
    barra.resize(1000, 22);

    QStringList sentencias;
    QStringList consultas;
    app::ConexionBarra cx;
    cx.servidor = QStringLiteral("SRV");
    cx.dbName = QStringLiteral("EMP");
    cx.usuario = QStringLiteral("emp");
    // Finds no description until a statement has been run. Both views therefore come back empty,
    // the register counts as unknown and has to be inserted under a description made from its
    // number.
    cx.descripcionCaja = [&](const QString& vista, const QString& caja) {
        consultas << vista + QLatin1Char('|') + caja;
        return sentencias.isEmpty() ? QString() : QStringLiteral("CAJA 1");
    };
    cx.ejecuta = [&](QString s) { sentencias << s; };

    app::CargaBarraEstado(barra, QStringLiteral("Listo"), cx);

    EXPECT_EQ(app::gCaja, QStringLiteral("1"));
    // The administration view is asked first and the general one second. The lookups use the bare
    // "1", whereas the insert pads it to four places.
    EXPECT_EQ(consultas, (QStringList{"@Admin_V_TA_Cajas|1", "V_TA_Cajas|1"}));
    EXPECT_EQ(sentencias,
              QStringList{QStringLiteral("INSERT INTO @Admin_V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES('   1','CAJA 1')")});
    // The last column tells whether the tooltip repeats the panel's text; where it is false the
    // tooltip must stay empty.
    const struct {
        const char* clave;
        const char* texto;
        int ancho;
        bool tip;
    } paneles[] = {
        {"VERSION", "V.1.4.2", 750, false},  {"SERVER", "Srv: SRV", 2250, true},  {"BASEDEDATOS", "Db: EMP", 2250, true},
        {"USUARIO", "Uid: emp", 2250, true}, {"CAJA", "1 CAJA 1", 1500, true},    {"MENSAJE", "Listo", 4500, false},
    };
    for (const auto& p : paneles) {
        const ctl::StatusPanel& panel = barra.Panel(QLatin1String(p.clave));
        EXPECT_EQ(panel.Text(), QString::fromUtf8(p.texto)) << p.clave;
        EXPECT_EQ(panel.Width(), p.ancho) << p.clave;
        EXPECT_EQ(panel.ToolTipText(), p.tip ? QString::fromUtf8(p.texto) : QString()) << p.clave;
    }
    EXPECT_EQ(barra.Panel(6).Width(), 1500);

    // Later calls change the message alone.
    app::gUsuarioLogeado = QStringLiteral("ANA");
    // A user has logged in since the first call, yet the user panel still shows the login and no
    // second insert is made: a bar already filled takes just the message.
    app::CargaBarraEstado(barra, QStringLiteral("Grabando"), cx);
    EXPECT_EQ(barra.Panel(QStringLiteral("MENSAJE")).Text(), QStringLiteral("Grabando"));
    EXPECT_EQ(barra.Panel(QStringLiteral("USUARIO")).Text(), QStringLiteral("Uid: emp"));
    EXPECT_EQ(sentencias.size(), 1);

    // The application user wins over the database login; a register number
    // with an apostrophe stays inside its literal.
    ctl::StatusBar otra;
    // A new bar is filled from the start, so the first-call state belongs to the bar and not to
    // the process. Panels it lacks, the message among them, are left out without an error.
    otra.Panels().Add(0, QStringLiteral("SERVER"));
    otra.Panels().Add(0, QStringLiteral("USUARIO"));
    app::gCaja = QStringLiteral("2'");
    // Emptying the list also makes the lookup above come back empty again, so the register is
    // inserted once more. In '2''' the doubled apostrophe is data and the last one closes the
    // literal.
    sentencias.clear();
    app::CargaBarraEstado(otra, QString(), cx);
    EXPECT_EQ(otra.Panel(QStringLiteral("USUARIO")).Text(), QStringLiteral("Uid: ANA"));
    EXPECT_EQ(sentencias, QStringList{QStringLiteral(
                              "INSERT INTO @Admin_V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES('2''','CAJA 2''')")});

    // These globals are shared with the other tests of the program, which may rely on them being
    // empty.
    app::gCaja.clear();
    app::gUsuarioLogeado.clear();
    QCoreApplication::setApplicationVersion(version);
}
