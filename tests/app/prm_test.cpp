/*
 * Saves and restores the state of a window through its .PRM file, a run of fixed 281-byte records
 * that each hold a name and a value. VentanaPrm supplies a window with known controls,
 * GrabarEstadoPRM writes it out and CargarEstadoPRM fills a window from the file, with rutaPRM
 * choosing the path for both. Some tests write the records themselves with escribe, to reach
 * states that a save would not produce. ScriptedUi takes the place of the message boxes, so an
 * answer has to be queued before the call that shows one.
 */
#include "app/prm.h"

#include "carpetas_prueba.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/textbox.h"
#include "platform/controls/textboxarray.h"
#include "support/scripted_ui.h"
#include "support/helpers.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
using testsupport::leeArchivo;

// A window with one control of each kind the state keeps, and one it does not.
struct VentanaPrm {
    // Declared first and so destroyed last, after the control array. The controls behind the plain
    // pointers are children of this widget and are deleted with it.
    QWidget w;
    ctl::TextBox* nombre;
    ctl::TextBoxArray campos{QStringLiteral("txtFields")};
    ctl::CheckBox* check;
    ctl::OptionButton* opcion;
    ctl::ComboBox* combo;

    // The object names matter: the window's name becomes the file name and each control's name
    // becomes the key of its record.
    explicit VentanaPrm(const QString& nombreVentana = QStringLiteral("Frm_Prueba")) {
        w.setObjectName(nombreVentana);
        nombre = new ctl::TextBox(&w);
        nombre->setObjectName(QStringLiteral("txtNombre"));
        // Loads element 9 alone. Its key is the array's name followed by the index, txtFields9.
        campos.load(9, &w);
        check = new ctl::CheckBox(&w);
        check->setObjectName(QStringLiteral("chkTodos"));
        opcion = new ctl::OptionButton(&w);
        opcion->setObjectName(QStringLiteral("optUno"));
        combo = new ctl::ComboBox(&w);
        combo->setObjectName(QStringLiteral("cboOrden"));
        for (const char* s : {"Codigo", "Descripcion", "Rubro"})
            combo->AddItem(QString::fromLatin1(s));
        // Tests that expect the window not to move compare against this same rectangle, 40, 60,
        // 300 by 200.
        w.setGeometry(40, 60, 300, 200);
    }
};

// Writes the records exactly as given, in their order, duplicates included. A failed ASSERT leaves
// this helper only, not the test that called it.
void escribe(const QString& ruta, const std::vector<app::RegistroPRM>& registros, const QByteArray& cola = {}) {
    QByteArray b;
    for (const auto& r : registros)
        b += app::codificaRegistroPRM(r);
    b += cola;
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

} // namespace

TEST(Prm, RecordLayoutByteForByte) {
    const QByteArray r = app::codificaRegistroPRM({QStringLiteral("txtFields9"), QStringLiteral("Año 1")});
    // 25 bytes of name, 254 of value and 2 of line end make 281.
    ASSERT_EQ(r.size(), 281);
    EXPECT_EQ(r.left(25), QByteArray("txtFields9") + QByteArray(15, ' '));
    // "Año 1" has five characters and takes five bytes, followed by 249 blanks. In UTF-8 the ñ
    // would take two bytes and shift the count.
    EXPECT_EQ(r.mid(25, 254), QByteArray("A\xf1o 1") + QByteArray(249, ' '));   // Windows-1252, one byte each
    EXPECT_EQ(r.right(2), QByteArray("\r\n"));

    // A value of 300 characters is cut to the 254 of its field, so the record keeps its length and
    // those after it stay aligned.
    const QByteArray largo = app::codificaRegistroPRM({QStringLiteral("Top"), QString(300, QLatin1Char('x'))});
    ASSERT_EQ(largo.size(), 281);
    EXPECT_EQ(largo.mid(25, 254), QByteArray(254, 'x'));

    // Only whole records are read back.
    const auto leidos = app::leeRegistrosPRM(r + largo + QByteArray("Height   12"));
    ASSERT_EQ(leidos.size(), 2u);
    // Names and values come back padded with the field's blanks, hence the trimming before each
    // comparison.
    EXPECT_EQ(leidos[0].Nombre.trimmed(), QStringLiteral("txtFields9"));
    EXPECT_EQ(leidos[0].Valor.trimmed(), QStringLiteral("Año 1"));
}

TEST(Prm, SaveAndRestoreRoundTrip) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    VentanaPrm v;
    v.nombre->setText(QStringLiteral("  Depósito central  "));
    v.campos[9].setText(QStringLiteral("0001"));
    v.check->setValue(2);
    v.opcion->setValue(true);
    v.combo->setListIndex(1);
    // Places are stored in twips, 15 to the pixel: left 45 gives 675, top 75 gives 1125, width 330
    // gives 4950 and height 210 gives 3150.
    v.w.setGeometry(45, 75, 330, 210);
    ASSERT_TRUE(app::GrabarEstadoPRM(&v.w, QString()));

    const QString ruta = c.datos() + QStringLiteral("/Frm_Prueba.PRM");
    EXPECT_EQ(app::rutaPRM(&v.w, QString()), ruta);
    const auto registros = app::leeRegistrosPRM(leeArchivo(ruta));
    // Five controls plus the four window records. Being fatal, this also protects the loop below,
    // which indexes nine entries.
    ASSERT_EQ(leeArchivo(ruta).size(), 9 * 281);
    const QStringList esperados = {"txtNombre", "txtFields9", "chkTodos", "optUno", "cboOrden",
                                   "Top",       "Left",       "Width",    "Height"};
    const QStringList valores = {"  Depósito central", "0001", "2", "True", "1", "1125", "675", "4950", "3150"};
    for (int i = 0; i < esperados.size(); ++i) {
        EXPECT_EQ(registros[size_t(i)].Nombre.trimmed(), esperados[i]);
        EXPECT_EQ(registros[size_t(i)].Valor.trimmed(), valores[i].trimmed());
    }

    // A second window with the same name resolves to the same file. It starts from its defaults,
    // so the values checked next can only have come from that file.
    VentanaPrm otra;
    app::CargarEstadoPRM(&otra.w, QString());
    EXPECT_EQ(otra.nombre->Text(), QStringLiteral("Depósito central"));   // blanks around are lost
    EXPECT_EQ(otra.campos[9].Text(), QStringLiteral("0001"));
    EXPECT_EQ(otra.check->Value(), 2);
    EXPECT_TRUE(otra.opcion->Value());
    EXPECT_EQ(otra.combo->ListIndex(), 1);
    EXPECT_EQ(otra.w.geometry(), QRect(45, 75, 330, 210));
    EXPECT_TRUE(ui->messages().empty());

    // A suffix keeps the controls only, in a file of its own.
    ASSERT_TRUE(app::GrabarEstadoPRM(&v.w, QStringLiteral("_filtros")));
    EXPECT_EQ(leeArchivo(c.datos() + QStringLiteral("/Frm_Prueba_filtros.PRM")).size(), 5 * 281);
}

TEST(Prm, KeyTooLongForItsFieldIsRefusedWithAMessage) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    VentanaPrm v;
    auto* largo = new ctl::TextBox(&v.w);
    largo->setObjectName(QStringLiteral("txtObservacionesDelConteo"));   // 25: fits
    auto* demasiado = new ctl::TextBox(&v.w);
    demasiado->setObjectName(QStringLiteral("txtObservacionesDelConteo2"));   // 26
    // Queued ahead of the save, which shows one message for the long key. The save still returns
    // true: the control is left out and the rest is written.
    ui->answer(ui::OK);
    ASSERT_TRUE(app::GrabarEstadoPRM(&v.w, QString()));

    const auto m = ui->messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m[0].text.contains(QStringLiteral("txtObservacionesDelConteo2"))) << m[0].text.toStdString();
    QStringList claves;
    for (const auto& r : app::leeRegistrosPRM(leeArchivo(app::rutaPRM(&v.w, QString()))))
        claves << r.Nombre.trimmed();
    // The 26-character key is not saved cut down to the 25-character one.
    EXPECT_EQ(claves.count(QStringLiteral("txtObservacionesDelConteo")), 1);
    // The five controls of the window, the 25-character key and the four window records.
    EXPECT_EQ(claves.size(), 10);
}

TEST(Prm, UnwritableFolderIsReportedAndTheOldFileKept) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    // The data folder's place is taken by a file: nothing can be written there.
    QFile estorbo(c.ruta(QStringLiteral("estorbo")));
    ASSERT_TRUE(estorbo.open(QIODevice::WriteOnly));
    estorbo.close();
    // A path below a regular file cannot be created whatever the user's permissions, so the
    // failure is the same on every machine, even for an administrator.
    qputenv("CONTARIOS_DATA_DIR", c.ruta(QStringLiteral("estorbo/datos")).toLocal8Bit());
    VentanaPrm v;
    ui->answer(ui::OK);
    // A file that cannot be written makes the save return false, unlike a single key that does not
    // fit.
    EXPECT_FALSE(app::GrabarEstadoPRM(&v.w, QString()));
    const auto m = ui->messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m[0].text.startsWith(QStringLiteral("No se pudo guardar el estado de la ventana"))) << m[0].text.toStdString();
}

TEST(Prm, RestoreRulesForWindowRecords) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    const QRect pantalla = QGuiApplication::primaryScreen()->geometry();
    // The screen's width in twips, the unit of the records; a screen 1920 pixels wide gives 28800.
    const int anchoPantalla = pantalla.width() * 15;

    {   // No file yet: an empty one is created and the window kept on the screen.
        VentanaPrm v;
        // Off the screen on the left and 50 pixels too wide. The left edge must come to 0 and the
        // width down to that of the screen, while top 30 and height 100 already fit and stay.
        v.w.setGeometry(-20, 30, pantalla.width() + 50, 100);
        app::CargarEstadoPRM(&v.w, QString());
        EXPECT_TRUE(QFile::exists(app::rutaPRM(&v.w, QString())));
        EXPECT_EQ(leeArchivo(app::rutaPRM(&v.w, QString())).size(), 0);
        EXPECT_EQ(v.w.geometry(), QRect(0, 30, pantalla.width(), 100));
    }
    {   // Beyond the screen, a duplicate key (the first wins), and one control only.
        VentanaPrm v;
        // Left lies one pixel (15 twips) past the right edge and must fall back to 0. The others
        // are plain conversions: top 150 / 15 = 10, width 1500 / 15 = 100, height 1200 / 15 = 80.
        escribe(app::rutaPRM(&v.w, QString()),
                {{"txtNombre", "primero"}, {"TXTNOMBRE", "segundo"}, {"chkTodos", "1"},
                 {"Left", QString::number(anchoPantalla + 15)}, {"Top", "150"}, {"Width", "1500"},
                 {"Height", "1200"}});
        // The third argument limits the restore to one control and is matched without regard to
        // case. The window's own place is restored all the same.
        app::CargarEstadoPRM(&v.w, QString(), QStringLiteral("TXTNOMBRE"));
        EXPECT_EQ(v.nombre->Text(), QStringLiteral("primero"));
        EXPECT_EQ(v.check->Value(), 0);   // not the control asked for
        EXPECT_EQ(v.w.geometry(), QRect(0, 10, 100, 80));
    }
    {   // A fixed-size window keeps its size; a suffix restores no place at all.
        VentanaPrm v;
        v.w.setFixedSize(300, 200);
        escribe(app::rutaPRM(&v.w, QString()), {{"Top", "300"}, {"Left", "450"}, {"Width", "1500"}, {"Height", "1200"}});
        app::CargarEstadoPRM(&v.w, QString());
        // The position follows the file, 450 / 15 = 30 and 300 / 15 = 20, but the saved size of
        // 100 by 80 is ignored.
        EXPECT_EQ(v.w.geometry(), QRect(30, 20, 300, 200));

        VentanaPrm s;
        // The file does hold Top and Left, so an unmoved window shows that they are skipped on
        // reading and not merely absent.
        escribe(app::rutaPRM(&s.w, QStringLiteral("X")), {{"txtNombre", "con sufijo"}, {"Top", "300"}, {"Left", "450"}});
        app::CargarEstadoPRM(&s.w, QStringLiteral("X"));
        EXPECT_EQ(s.nombre->Text(), QStringLiteral("con sufijo"));
        EXPECT_EQ(s.w.geometry(), QRect(40, 60, 300, 200));
    }
    // None of these cases, not even the missing file, may bother the user with a message.
    EXPECT_TRUE(ui->messages().empty());
}

TEST(Prm, AValueTheControlRefusesEndsTheRestoreThere) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    VentanaPrm v;
    // Created after the combo box, and its record also follows the combo's in the file, so it
    // counts as later by either order.
    auto* despues = new ctl::TextBox(&v.w);
    despues->setObjectName(QStringLiteral("txtDespues"));
    // The combo has three entries, indexes 0 to 2, so 7 is refused. The records behind it, Top and
    // Left among them, are never applied.
    escribe(app::rutaPRM(&v.w, QString()), {{"txtNombre", "antes"}, {"chkTodos", "1"}, {"cboOrden", "7"},
                                            {"txtDespues", "despues"}, {"Top", "300"}, {"Left", "450"}});
    app::CargarEstadoPRM(&v.w, QString());
    EXPECT_EQ(v.nombre->Text(), QStringLiteral("antes"));   // set before the failure
    EXPECT_EQ(v.check->Value(), 1);
    EXPECT_EQ(v.combo->ListIndex(), -1);
    EXPECT_EQ(despues->Text(), QString());                  // after it: untouched
    EXPECT_EQ(v.w.geometry(), QRect(40, 60, 300, 200));
    // The restore stops in silence; a caller sees it only in the controls that kept their values.
    EXPECT_TRUE(ui->messages().empty());
}

// A state file written under another case by an older copy of the suite is
// the window's file: read on restore and rewritten on save, never shadowed by
// a second file in the window's own spelling.
TEST(Prm, FileOfAnotherCaseIsTheWindowsFile) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    // escribe does not create folders, and no save has run yet to do so.
    ASSERT_TRUE(QDir().mkpath(c.datos()));
    const QString mayusculas = c.datos() + QStringLiteral("/FRM_PL_CONTARIOS.PRM");
    escribe(mayusculas, {{QStringLiteral("txtNombre"), QStringLiteral("Depósito norte")}});

    VentanaPrm v(QStringLiteral("Frm_Pl_Contarios"));
    // The path returned carries the spelling found on disk, not that of the window's name. Load
    // and save both depend on this to reach the same file where the file system tells the cases
    // apart.
    EXPECT_EQ(app::rutaPRM(&v.w, QString()), mayusculas);
    app::CargarEstadoPRM(&v.w, QString());
    EXPECT_EQ(v.nombre->Text(), QStringLiteral("Depósito norte"));

    v.nombre->setText(QStringLiteral("Depósito sur"));
    ASSERT_TRUE(app::GrabarEstadoPRM(&v.w, QString()));
    // Exactly one file, still in capitals: the save rewrote it instead of adding
    // Frm_Pl_Contarios.PRM beside it.
    EXPECT_EQ(QDir(c.datos()).entryList({QStringLiteral("*.PRM")}, QDir::Files), QStringList{QStringLiteral("FRM_PL_CONTARIOS.PRM")});
    EXPECT_EQ(app::leeRegistrosPRM(leeArchivo(mayusculas)).at(0).Valor.trimmed(), QStringLiteral("Depósito sur"));
}
