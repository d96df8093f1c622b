/*
 * Checks how a window's state is turned into rows, stored and brought back. filasConfigForm reads
 * the controls into rows, the sql functions write the statements, GrabarConfigForm deletes and
 * inserts as one transaction, and CargarConfigForm sets a window from what is stored. The first
 * tests compare rows and SQL text without a database; the others run on SQLite and on PostgreSQL,
 * mostly saving from one Ventana and loading into a fresh one. The row order expected here follows
 * the order in which Ventana creates its controls.
 */
#include "app/formstate_db.h"

#include "app/globals.h"
#include "db/dbdll.h"
#include "grid/qvdbgrid_state.h"
#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "platform/companion/globales.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/control.h"
#include "platform/controls/listview.h"
#include "platform/controls/textbox.h"
#include "platform/controls/textboxarray.h"
#include "platform/controls/units.h"
#include "schema/schema.h"
#include "support/pg_server.h"
#include "support/scripted_ui.h"

#include <QListWidget>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace app {
// Rows shown readably when a comparison fails.
void PrintTo(const FilaConfigForm& f, std::ostream* os) {
    *os << '{' << f.tipoObjeto.toStdString() << ',' << f.nombre.toStdString() << ',' << f.propiedad.toStdString()
        << ',' << f.dataField.toStdString() << ',' << f.valor.toStdString() << '}';
}
} // namespace app

namespace {

using app::FilaConfigForm;

// The paged grid as the window state sees it.
class GrillaFalsa : public QWidget, public grid::QvDbGridState {
public:
    explicit GrillaFalsa(QWidget* parent) : QWidget(parent) {
        // The saved rows carry this type name, not the C++ class name.
        ctl::setTypeName(this, QStringLiteral("QvDbGrid"));
        // flex_ exists already, as member initializers run before this body. Four columns give
        // four ColWidth rows.
        flex_->setCols(4);
    }
    qint32 PageSize() const override { return pageSize_; }
    void setPageSize(qint32 filas) override { pageSize_ = filas; }
    QString CamposSel() const override { return camposSel_; }
    void setCamposSel(const QString& campos) override { camposSel_ = campos; }
    ctl::FlexGrid* MsFlexGrid() const override { return flex_.get(); }

private:
    // Differs from the page sizes set in the tests, so one that was not restored would be noticed.
    qint32 pageSize_ = 4000;
    QString camposSel_;
    std::unique_ptr<ctl::FlexGrid> flex_ = std::make_unique<ctl::FlexGrid>();
};

// An article window with one control of every kind the state covers.
struct Ventana {
    // The order of creation here is the order of the saved rows, so a new or moved control also
    // changes the expected list, its indices and the row counts below.
    Ventana() {
        w.setObjectName(QStringLiteral("FrmArticulos"));
        descripcion = new ctl::TextBox(&w);
        descripcion->setObjectName(QStringLiteral("txtDescripcion"));
        descripcion->setDataField(QStringLiteral("Descripcion"));
        campos.load(0, &w)->setDataField(QStringLiteral("IdArticulo"));   // the record's key: not saved
        campos.load(1, &w)->setDataField(QStringLiteral("Nombre"));
        maestra = new ctl::CheckBox(&w);
        maestra->setObjectName(QStringLiteral("ChkBaseMaestra"));
        // These have no data field, so the rows of a control array are told apart by the index,
        // stored in its place: "0" and "1".
        opciones.load(0, &w);
        opciones.load(1, &w);
        optA = new ctl::OptionButton(&w);
        optA->setObjectName(QStringLiteral("optA"));
        optB = new ctl::OptionButton(&w);
        optB->setObjectName(QStringLiteral("optB"));
        const auto combo = [&](const char* nombre) {
            // Three items allow indices 0 to 2; nothing is selected at first, which is saved as
            // -1.
            auto* c = new ctl::ComboBox(&w);
            c->setObjectName(QString::fromLatin1(nombre));
            for (const char* item : {"a", "b", "c"})
                c->AddItem(QString::fromLatin1(item));
            return c;
        };
        lista = combo("cboLista");
        lista->setDataField(QStringLiteral("Lista"));
        cero = combo("cboCero");
        plantilla = combo("CboPlantilla");
        lvw = new ctl::ListView(&w);
        lvw->setObjectName(QStringLiteral("lvwPrecios"));
        // Index 0 appends, so Lista becomes column 1 and Importe column 2. Widths are in twips.
        lvw->ColumnHeaders().Add(0, {}, QStringLiteral("Lista"), 1500);
        lvw->ColumnHeaders().Add(0, {}, QStringLiteral("Importe"), 1200);
        grilla = new GrillaFalsa(&w);
        grilla->setObjectName(QStringLiteral("grdArticulos"));
        // Pixels here, twips in the rows, at 15 to the pixel: 20, 30, 400, 300 are saved as 300,
        // 450, 6000, 4500.
        w.setGeometry(20, 30, 400, 300);
    }

    // Declared first and so destroyed last, after the two control arrays. The controls behind the
    // plain pointers are its children and are deleted with it.
    QWidget w;
    ctl::TextBoxArray campos{QStringLiteral("Txtfields")};
    ctl::CheckBoxArray opciones{QStringLiteral("chkOpcion")};
    ctl::TextBox* descripcion;
    ctl::CheckBox* maestra;
    ctl::OptionButton* optA;
    ctl::OptionButton* optB;
    ctl::ComboBox* lista;
    ctl::ComboBox* cero;
    ctl::ComboBox* plantilla;
    ctl::ListView* lvw;
    GrillaFalsa* grilla;
};

FilaConfigForm fila(const char* tipo, const char* nombre, const char* propiedad, const char* dataField,
                    const QString& valor) {
    return {QString::fromLatin1(tipo), QString::fromLatin1(nombre), QString::fromLatin1(propiedad),
            QString::fromLatin1(dataField), valor};
}

TEST(FilasConfigForm, OneRowPerSavedPropertyInTheWindowsOrder) {
    Ventana v;
    v.descripcion->setText(QStringLiteral("Tornillo"));
    v.campos[1].setText(QStringLiteral("Juan"));
    v.maestra->setValue(1);
    v.opciones[1].setValue(2);
    v.optB->setValue(true);
    v.lista->setListIndex(2);
    v.grilla->setPageSize(500);
    v.grilla->setCamposSel(QStringLiteral("|A|B|"));
    // Only the second column is changed; the first and third keep the default of 960 and the last
    // stays at 0.
    v.grilla->MsFlexGrid()->setColWidth(1, 2000);

    // Rows 0 to 19 belong to the controls and 20 to 23 to the window, and the cases further down
    // refer to them by these numbers. An option button repeats its name as data field, a combo box
    // without a choice gives -1, and the text box bound to IdArticulo has no row.
    const std::vector<FilaConfigForm> esperadas{
        fila("TextBox", "txtDescripcion", "Text", "Descripcion", QStringLiteral("Tornillo")),
        fila("TextBox", "Txtfields", "Text", "Nombre", QStringLiteral("Juan")),
        fila("CheckBox", "ChkBaseMaestra", "Value", "", QStringLiteral("1")),
        fila("CheckBox", "chkOpcion", "Value", "0", QStringLiteral("0")),
        fila("CheckBox", "chkOpcion", "Value", "1", QStringLiteral("2")),
        fila("OptionButton", "optA", "Value", "optA", QStringLiteral("False")),
        fila("OptionButton", "optB", "Value", "optB", QStringLiteral("True")),
        fila("ComboBox", "cboLista", "ListIndex", "Lista", QStringLiteral("2")),
        fila("ComboBox", "cboCero", "ListIndex", "", QStringLiteral("-1")),
        fila("ComboBox", "CboPlantilla", "ListIndex", "", QStringLiteral("-1")),
        fila("ListView", "lvwPrecios", "ColWidth", "Lista", QStringLiteral("1500")),
        fila("ListView", "lvwPrecios", "ColWidth", "Importe", QStringLiteral("1200")),
        fila("ListView", "lvwPrecios", "ColPosition", "Lista", QStringLiteral("1")),
        fila("ListView", "lvwPrecios", "ColPosition", "Importe", QStringLiteral("2")),
        fila("QvDbGrid", "grdArticulos", "PageSize", "", QStringLiteral("500")),
        fila("QvDbGrid", "grdArticulos", "CamposSel", "", QStringLiteral("|A|B|")),
        fila("QvDbGrid", "grdArticulos", "ColWidth", "", QStringLiteral("960")),
        fila("QvDbGrid", "grdArticulos", "ColWidth", "", QStringLiteral("2000")),
        fila("QvDbGrid", "grdArticulos", "ColWidth", "", QStringLiteral("960")),
        fila("QvDbGrid", "grdArticulos", "ColWidth", "", QStringLiteral("0")),   // the filler stays hidden
        fila("FrmArticulos", "FrmArticulos", "Top", "", QStringLiteral("450")),
        fila("FrmArticulos", "FrmArticulos", "Left", "", QStringLiteral("300")),
        fila("FrmArticulos", "FrmArticulos", "Width", "", QStringLiteral("6000")),
        fila("FrmArticulos", "FrmArticulos", "Height", "", QStringLiteral("4500")),
    };
    EXPECT_EQ(app::filasConfigForm(&v.w, QString()), esperadas);

    // A name picks the rows whose control name or type name it is.
    struct Caso {
        const char* nombre;
        const char* sufijo;
        std::vector<size_t> filas;
    };
    // Letter case does not count, as "chkbasemaestra" finds row 2. A control name can match a
    // whole array, a type name every control of that type.
    const Caso casos[] = {
        {"chkbasemaestra", "", {2}},
        {"CheckBox", "", {2, 3, 4}},
        {"chkOpcion", "", {3, 4}},
        {"FrmArticulos", "", {20, 21, 22, 23}},
        {"FrmArticulos", "_2", {}},   // with a suffix the window's own rows are not kept
        {"", "@todos", {}},
    };
    for (const Caso& c : casos) {
        std::vector<FilaConfigForm> elegidas;
        for (size_t i : c.filas)
            elegidas.push_back(esperadas[i]);
        // An empty name means no filter. The case leaves its list empty, and the 20 control rows
        // are put in here because the suffix keeps the window's four out.
        if (QByteArray(c.nombre).isEmpty())
            elegidas.assign(esperadas.begin(), esperadas.begin() + 20);
        EXPECT_EQ(app::filasConfigForm(&v.w, QString::fromLatin1(c.sufijo), QString::fromLatin1(c.nombre)), elegidas)
            << c.nombre << " / " << c.sufijo;
    }
}

TEST(FilasConfigForm, ListBoxesOnlyOnRequest) {
    QWidget w;
    w.setObjectName(QStringLiteral("Frm"));
    auto* l = new QListWidget(&w);
    l->setObjectName(QStringLiteral("lstRubros"));
    ctl::setTypeName(l, QStringLiteral("ListBox"));
    l->setSelectionMode(QAbstractItemView::MultiSelection);
    l->addItems({QStringLiteral("Tornillos"), QStringLiteral("Tuercas")});
    l->item(1)->setSelected(true);

    // The suffix keeps the window's own rows out, so nothing is left unless list boxes are asked
    // for.
    EXPECT_TRUE(app::filasConfigForm(&w, QStringLiteral("x")).empty());
    const std::vector<FilaConfigForm> esperadas{
        fila("ListBox", "lstRubros", "List", "", QStringLiteral("Tornillos")),
        fila("ListBox", "lstRubros", "Selected", "", QStringLiteral("False")),
        fila("ListBox", "lstRubros", "List", "", QStringLiteral("Tuercas")),
        fila("ListBox", "lstRubros", "Selected", "", QStringLiteral("True")),
    };
    // The last argument asks for list boxes; each item then gives two rows, its text and whether
    // it is selected.
    EXPECT_EQ(app::filasConfigForm(&w, QStringLiteral("x"), QString(), true), esperadas);
}

TEST(SqlConfigForm, KeysMadeTheirWidthAndValuesQuoted) {
    // Blanks needed to fill a key: FrmA has 4 characters and takes 96 to reach 100, TextBox has 7
    // and takes 43 to reach 50.
    const auto b = [](int n) { return QString(n, QLatin1Char(' ')); };
    // The deletion compares with the keys as they are, without filling them up.
    EXPECT_EQ(app::sqlBorraConfigForm(QStringLiteral("FrmA"), QStringLiteral("ANA"), QString()),
              QStringLiteral("DELETE TA_CONFIG_FORM WHERE FORMULARIO = 'FrmA' AND USUARIO= 'ANA'"));
    EXPECT_EQ(app::sqlBorraConfigForm(QStringLiteral("FrmA"), QStringLiteral("O'Neil"), QStringLiteral("chk")),
              QStringLiteral("DELETE TA_CONFIG_FORM WHERE FORMULARIO = 'FrmA' AND USUARIO= 'O''Neil' and "
                             "(Nombre = 'chk' OR TIPOOBJETO = 'chk')"));
    // Only the keys are filled up. The value keeps its two trailing blanks, and the quote in it is
    // doubled.
    EXPECT_EQ(app::sqlInsertaConfigForm(QStringLiteral("FrmA"), QStringLiteral("ANA"),
                                        fila("TextBox", "txt", "Text", "D", QStringLiteral("it's  "))),
              QStringLiteral("INSERT INTO TA_CONFIG_FORM (FORMULARIO,USUARIO,TIPOOBJETO,NOMBRE,PROPIEDAD,DATAFIELD,VALOR) "
                             "VALUES ('FrmA") + b(96) + "','ANA" + b(47) + "','TextBox" + b(43) + "','txt" + b(47) +
                  "','Text" + b(46) + "','D" + b(49) + "','it''s  ')");
    // A key that is too long is cut: 200 x become 50. The empty user turns into 50 blanks, which
    // is how the search asks for rows that belong to no user.
    EXPECT_EQ(app::sqlBuscaConfigForm(QStringLiteral("FrmA"), QString(), QStringLiteral("QvDbGrid"),
                                      QStringLiteral("grd"), QString(200, QLatin1Char('x')), QStringLiteral("ColWidth")),
              QStringLiteral("SELECT * FROM TA_CONFIG_FORM  with(nolock)  WHERE FORMULARIO = 'FrmA") + b(96) +
                  "' AND USUARIO = '" + b(50) + "' AND TIPOOBJETO = 'QvDbGrid" + b(42) + "' AND NOMBRE='grd" + b(47) +
                  "' AND DATAFIELD='" + QString(50, QLatin1Char('x')) + "' AND PROPIEDAD='ColWidth" + b(42) +
                  "' order by id");
}

// ---- On a database ------------------------------------------------------------------------

std::string nombreMotor(const ::testing::TestParamInfo<sql::Engine>& i) {
    return i.param == sql::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

QString nombreBase() {
    // Suite and test name, the latter with the engine in it, are hashed so that each test gets a
    // short database name of its own.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString n = QStringLiteral("app_formstate_%1").arg(qHash(QString::fromLatin1(info->test_suite_name()) +
                                                             QString::fromLatin1(info->name())),
                                                       0, 16);
    return n.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
}

// The suite's schema in a fresh database and the main database object open
// on it; the logged-in user is "ANA".
class ConfigFormEnBase : public ::testing::TestWithParam<sql::Engine> {
protected:
    // The order matters: engine settings first, then the database, its schema and the user row
    // over a connection of its own, and only then the main database object, which opens on the
    // finished schema.
    void SetUp() override {
        ado::EngineSettings s;
        QString base = nombreBase();
        QString servidor = QStringLiteral("local");
        QString usuario = base;
        QString clave = base;
        // SQLite needs only a folder, which goes away with the fixture; server, user and password
        // keep the values set above.
        if (GetParam() == sql::Engine::SQLite) {
            s.dataFolder = dir_.path();
            ado::setEngineSettings(s);
            ado::createSqliteDatabase(base);
        } else {
            REQUIRE_POSTGRES(pg);
            QString why;
            ASSERT_TRUE(testsupport::createFreshDatabase(pg, base, &why)) << why.toStdString();
            s.engine = sql::Engine::PostgreSQL;
            s.postgresPort = pg.port;
            ado::setEngineSettings(s);
            servidor = pg.host;
            usuario = pg.user;
            clave = pg.password;
        }
        db::DB_Dll& d = db::gBaseDatos();
        d.gServidor = servidor;
        d.gDbName = base;
        d.gUsuario = usuario;
        d.gUserPassWord = clave;
        ado::Connection cn;
        // The same SQL Server style string serves both engines; the settings made above decide
        // which one is opened.
        cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =%2;UId=%3;Pwd=\"%4\";")
                    .arg(servidor, base, usuario, clave));
        {
            // The inner block ends the use of this QSqlDatabase copy before the connection is
            // closed.
            QSqlDatabase qdb = cn.database();
            QString why;
            ASSERT_TRUE(schema::create(qdb, GetParam(), &why)) << why.toStdString();
        }
        cn.Execute(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, ADMINISTRADOR) VALUES ('%1', 'VEXA', 1)")
                       .arg(usuario));
        cn.Close();
        d.OpenServerADODB(false, 3, QString(), true, false);
        ASSERT_TRUE(d.gOpenFlag);
        app::gUsuarioLogeado = QStringLiteral("ANA");
    }
    void TearDown() override {
        // The main database object goes first, while its engine settings still hold; then the
        // settings from before the test return, so no later test inherits them.
        db::releaseBaseDatos();
        ado::setEngineSettings(motor_);
        app::gUsuarioLogeado.clear();
    }

    // The stored rows as "USUARIO|NOMBRE|PROPIEDAD|DATAFIELD=VALOR", trimmed, in id order.
    QStringList filas(const QString& condicion = QStringLiteral("1=1")) {
        QStringList out;
        // The ids follow the order of insertion. The four keys are trimmed because they are stored
        // filled with blanks; the value is not, so its own blanks stay visible.
        ado::Recordset rs = db::gBaseDatos().gCnn.Execute(
            QStringLiteral("SELECT USUARIO, NOMBRE, PROPIEDAD, DATAFIELD, VALOR FROM TA_CONFIG_FORM WHERE ") + condicion +
            QStringLiteral(" ORDER BY ID"));
        for (; !rs.Eof(); rs.MoveNext())
            out << QStringLiteral("%1|%2|%3|%4=%5")
                       .arg(rs.Fields(0).Value().text().trimmed(), rs.Fields(1).Value().text().trimmed(),
                            rs.Fields(2).Value().text().trimmed(), rs.Fields(3).Value().text().trimmed(),
                            rs.Fields(4).Value().text());
        rs.Close();
        return out;
    }

    // A statement in the engine's own dialect, on the main connection.
    void nativo(const QString& sql) {
        // Goes straight to Qt, past the ADO layer, so the text arrives as written. A failing
        // ASSERT leaves only this helper, not the test that called it.
        QSqlQuery q(db::gBaseDatos().gCnn.database());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    testsupport::ScriptedUi ui_;
    QTemporaryDir dir_;
    ado::EngineSettings motor_ = ado::engineSettings();
};

QRect pantallaTwips(const QWidget& w) {
    // Saved sizes are in twips, so the screen is measured in them too.
    const QRect g = w.screen()->geometry();
    return {0, 0, ctl::toTwips(g.width()), ctl::toTwips(g.height())};
}

TEST_P(ConfigFormEnBase, WindowSavedWholeComesBack) {
    Ventana guardada;
    // Has blanks at both ends and quotes inside: the quotes must survive, the blanks are gone
    // after loading.
    guardada.descripcion->setText(QStringLiteral("  Tuerca 'M8'  "));
    guardada.campos[1].setText(QStringLiteral("Juan"));
    guardada.maestra->setValue(1);
    guardada.opciones[1].setValue(2);
    guardada.optB->setValue(true);
    guardada.lista->setListIndex(2);
    guardada.cero->setListIndex(0);
    guardada.plantilla->setListIndex(2);
    // Headers count from 1, so this is Importe; the grid columns below count from 0.
    guardada.lvw->ColumnHeaders()(2).setWidth(2400);
    guardada.grilla->setPageSize(250);
    guardada.grilla->setCamposSel(QStringLiteral("|CODIGO|DESCRIPCION|"));
    guardada.grilla->MsFlexGrid()->setColWidth(0, 1500);
    guardada.grilla->MsFlexGrid()->setColWidth(2, 3000);
    guardada.w.setGeometry(40, 50, 600, 400);
    ASSERT_TRUE(app::GrabarConfigForm(&guardada.w, QString()));
    EXPECT_EQ(filas().size(), 24u);

    Ventana v;
    // Differs from both the saved 0 and the initial -1, so it shows that loading leaves the box
    // alone.
    v.cero->setListIndex(1);
    app::CargarConfigForm(&v.w, QString());
    EXPECT_EQ(v.descripcion->Text(), QStringLiteral("Tuerca 'M8'"));
    EXPECT_EQ(v.campos[1].Text(), QStringLiteral("Juan"));
    EXPECT_EQ(v.maestra->Value(), 1);
    EXPECT_EQ(v.opciones[0].Value(), 0);
    EXPECT_EQ(v.opciones[1].Value(), 2);
    EXPECT_FALSE(v.optA->Value());
    EXPECT_TRUE(v.optB->Value());
    EXPECT_EQ(v.lista->ListIndex(), 2);
    EXPECT_EQ(v.cero->ListIndex(), 1);        // a saved index 0 leaves the box alone
    EXPECT_EQ(v.plantilla->ListIndex(), -1);  // the template chooser is never restored
    EXPECT_EQ(v.lvw->ColumnHeaders()(2).Width(), 2400);
    EXPECT_EQ(v.grilla->PageSize(), 250);
    EXPECT_EQ(v.grilla->CamposSel(), QStringLiteral("|CODIGO|DESCRIPCION|"));
    const ctl::FlexGrid& f = *v.grilla->MsFlexGrid();
    // Columns 0 and 2 were changed before saving; 1 and 3 come back with the width they had.
    EXPECT_EQ((std::vector<int>{f.ColWidth(0), f.ColWidth(1), f.ColWidth(2), f.ColWidth(3)}),
              (std::vector<int>{1500, 960, 3000, 0}));
    EXPECT_EQ(v.w.geometry(), QRect(40, 50, 600, 400));
    EXPECT_TRUE(ui_->shown().empty());
}

TEST_P(ConfigFormEnBase, SavingOneControlRewritesOnlyItsRows) {
    Ventana v;
    ASSERT_TRUE(app::GrabarConfigForm(&v.w, QString()));
    const QStringList antes = filas();

    v.maestra->setValue(1);
    // Changed but not named in the next call, so its old row has to stay.
    v.descripcion->setText(QStringLiteral("cambiado"));
    ASSERT_TRUE(app::GrabarConfigForm(&v.w, QString(), QStringLiteral("ChkBaseMaestra")));
    // The named row is deleted and inserted again, so it gets a higher id and moves from its place
    // to the end.
    QStringList esperadas = antes;
    esperadas.removeAll(QStringLiteral("ANA|ChkBaseMaestra|Value|=0"));
    esperadas << QStringLiteral("ANA|ChkBaseMaestra|Value|=1");
    EXPECT_EQ(filas(), esperadas);

    // By type name: every check box is written again, none is left twice.
    v.opciones[0].setValue(1);
    // The name is compared with the type as well when deleting; with control names alone the old
    // check-box rows would stay beside the new ones.
    ASSERT_TRUE(app::GrabarConfigForm(&v.w, QString(), QStringLiteral("CheckBox")));
    EXPECT_EQ(filas(QStringLiteral("TIPOOBJETO = 'CheckBox'")),
              (QStringList{QStringLiteral("ANA|ChkBaseMaestra|Value|=1"), QStringLiteral("ANA|chkOpcion|Value|0=1"),
                           QStringLiteral("ANA|chkOpcion|Value|1=0")}));
    EXPECT_EQ(filas().size(), antes.size());

    Ventana otra;
    app::CargarConfigForm(&otra.w, QString(), QStringLiteral("chkopcion"));
    EXPECT_EQ(otra.opciones[0].Value(), 1);
    EXPECT_EQ(otra.maestra->Value(), 0);   // not named: left alone
    EXPECT_EQ(otra.w.geometry(), v.w.geometry());   // the window's place comes back whatever the name
}

TEST_P(ConfigFormEnBase, SharedSuffixKeepsRowsForEveryUser) {
    Ventana v;
    v.maestra->setValue(1);
    // With this suffix the rows are kept with a blank user, and the window's place is not saved.
    ASSERT_TRUE(app::GrabarConfigForm(&v.w, QStringLiteral("@comun")));
    EXPECT_EQ(filas(QStringLiteral("NOMBRE = 'ChkBaseMaestra'")), QStringList{QStringLiteral("|ChkBaseMaestra|Value|=1")});
    EXPECT_TRUE(filas(QStringLiteral("PROPIEDAD = 'Top'")).isEmpty());

    // Another user can load the shared rows, since no user name is stored in them.
    app::gUsuarioLogeado = QStringLiteral("LUIS");
    Ventana otra;
    app::CargarConfigForm(&otra.w, QStringLiteral("@comun"));
    EXPECT_EQ(otra.maestra->Value(), 1);
    app::CargarConfigForm(&otra.w, QString());   // LUIS's own rows: none
    // No rows found means no change: the 1 from the load before remains.
    EXPECT_EQ(otra.maestra->Value(), 1);
}

TEST_P(ConfigFormEnBase, FailingInsertLeavesTheOldRows) {
    Ventana v;
    v.descripcion->setText(QStringLiteral("viejo"));
    ASSERT_TRUE(app::GrabarConfigForm(&v.w, QString()));
    const QStringList antes = filas();

    // The list view's rows come after the deletion and some inserts.
    if (GetParam() == sql::Engine::SQLite) {
        // The names are stored filled with blanks, so rtrim is needed for the comparison to match.
        nativo(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON TA_CONFIG_FORM "
                              "WHEN rtrim(NEW.NOMBRE) = 'lvwPrecios' BEGIN SELECT RAISE(ABORT, 'falla'); END"));
    } else {
        nativo(QStringLiteral("CREATE FUNCTION falla() RETURNS trigger AS $$ BEGIN "
                              "IF rtrim(NEW.NOMBRE) = 'lvwPrecios' THEN RAISE EXCEPTION 'falla'; END IF; "
                              "RETURN NEW; END $$ LANGUAGE plpgsql"));
        nativo(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON TA_CONFIG_FORM "
                              "FOR EACH ROW EXECUTE FUNCTION falla()"));
    }
    v.descripcion->setText(QStringLiteral("nuevo"));
    // By now the old rows were deleted and those of the text boxes, check boxes, option buttons
    // and combo boxes inserted. All of that has to be undone together, so the deletion and the
    // inserts must share one transaction.
    EXPECT_FALSE(app::GrabarConfigForm(&v.w, QString()));
    EXPECT_EQ(filas(), antes);

    // The connection is usable afterwards, outside any transaction.
    nativo(QStringLiteral("DROP TRIGGER falla") +
           (GetParam() == sql::Engine::SQLite ? QString() : QStringLiteral(" ON TA_CONFIG_FORM")));
    EXPECT_TRUE(app::GrabarConfigForm(&v.w, QString()));
    EXPECT_TRUE(filas().contains(QStringLiteral("ANA|txtDescripcion|Text|Descripcion=nuevo")));
}

TEST_P(ConfigFormEnBase, ValueThatDoesNotFitSkipsOnlyItsControl) {
    Ventana v;
    ASSERT_TRUE(app::GrabarConfigForm(&v.w, QString()));
    auto& cn = db::gBaseDatos().gCnn;
    cn.Execute(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '7' WHERE NOMBRE = 'ChkBaseMaestra'"));
    cn.Execute(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = 'x' WHERE NOMBRE = 'txtDescripcion'"));
    cn.Execute(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '1' WHERE NOMBRE = 'chkOpcion'"));
    cn.Execute(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '777' WHERE PROPIEDAD = 'PageSize'"));
    // A sixth width for a grid of four columns: the widths before it stay set.
    cn.Execute(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '100' WHERE PROPIEDAD = 'ColWidth' AND NOMBRE = 'grdArticulos'"));
    // The save left four ColWidth rows and these two make six. They have the highest ids and are
    // read last, after the four real columns were set to 100.
    for (int i = 0; i < 2; ++i)
        cn.Execute(QStringLiteral("INSERT INTO TA_CONFIG_FORM (FORMULARIO,USUARIO,TIPOOBJETO,NOMBRE,PROPIEDAD,DATAFIELD,VALOR) "
                                  "VALUES ('FrmArticulos','ANA','QvDbGrid','grdArticulos','ColWidth','','200')"));
    // The window at a place off the screen and smaller than allowed.
    cn.Execute(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '-300' WHERE PROPIEDAD = 'Left'"));
    cn.Execute(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '999999' WHERE PROPIEDAD = 'Top'"));
    cn.Execute(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '2000' WHERE PROPIEDAD IN ('Width', 'Height')"));

    Ventana otra;
    app::CargarConfigForm(&otra.w, QString());
    EXPECT_EQ(otra.maestra->Value(), 0);                  // 7 is no check-box value
    EXPECT_EQ(otra.descripcion->Text(), QStringLiteral("x"));
    EXPECT_EQ(otra.opciones[0].Value(), 1);               // the controls after it go on
    EXPECT_EQ(otra.grilla->PageSize(), 777);
    const ctl::FlexGrid& f = *otra.grilla->MsFlexGrid();
    EXPECT_EQ((std::vector<int>{f.ColWidth(0), f.ColWidth(1), f.ColWidth(2), f.ColWidth(3)}),
              (std::vector<int>{100, 100, 100, 100}));
    // Both coordinates end at 0, for a negative place as well as for one past the edge of the
    // screen.
    EXPECT_EQ(otra.w.x(), 0);
    EXPECT_EQ(otra.w.y(), 0);
    EXPECT_EQ(otra.w.width(), ctl::toPixels(3500));
    EXPECT_EQ(otra.w.height(), ctl::toPixels(3500));
    EXPECT_TRUE(ui_->shown().empty());
}

TEST_P(ConfigFormEnBase, FixedBorderKeepsItsSizeButNotBelowTheMinimum) {
    Ventana v;
    v.w.setGeometry(10, 10, 900, 700);
    ASSERT_TRUE(app::GrabarConfigForm(&v.w, QString()));

    Ventana fija;
    // With this border the window takes only its place from the rows and keeps its own size,
    // within the limits.
    fija.w.setProperty("BorderStyle", 3);
    // 200 pixels are 3000 twips, under the minimum of 3500, so the width is raised; 500 pixels are
    // 7500 and stay.
    fija.w.setGeometry(0, 0, 200, 500);
    app::CargarConfigForm(&fija.w, QString());
    EXPECT_EQ(fija.w.pos(), QPoint(10, 10));
    EXPECT_EQ(fija.w.width(), ctl::toPixels(3500));   // below the minimum
    EXPECT_EQ(fija.w.height(), 500);                  // its own, not the saved one

    // A window wider than this screen is shrunk to it.
    const QRect pantalla = pantallaTwips(v.w);
    db::gBaseDatos().gCnn.Execute(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '%1' WHERE PROPIEDAD = 'Width'")
                                      .arg(pantalla.width() + 3000));
    Ventana ancha;
    app::CargarConfigForm(&ancha.w, QString());
    EXPECT_EQ(ancha.w.width(), ctl::toPixels(pantalla.width()));

    // And one taller than this screen, the same way.
    db::gBaseDatos().gCnn.Execute(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '%1' WHERE PROPIEDAD = 'Height'")
                                      .arg(pantalla.height() + 3000));
    Ventana alta;
    app::CargarConfigForm(&alta.w, QString());
    EXPECT_EQ(alta.w.height(), ctl::toPixels(pantalla.height()));
}

TEST_P(ConfigFormEnBase, ListViewColumnsSharingAHeaderTakeTheirOwnWidths) {
    Ventana v;
    // A second column headed Lista: the stored widths now read Lista 1500, Importe 1200, Lista
    // 900.
    v.lvw->ColumnHeaders().Add(0, {}, QStringLiteral("Lista"), 900);
    ASSERT_TRUE(app::GrabarConfigForm(&v.w, QString(), QStringLiteral("lvwPrecios")));

    Ventana otra;
    // Other widths and another letter case than saved, so the match must ignore case and the
    // widths must come from the rows.
    otra.lvw->ColumnHeaders().Add(0, {}, QStringLiteral("LISTA"), 100);
    otra.lvw->ColumnHeaders()(1).setWidth(100);
    app::CargarConfigForm(&otra.w, QString(), QStringLiteral("lvwPrecios"));
    ctl::ColumnHeaderCollection& c = otra.lvw->ColumnHeaders();
    // Rows with the same header are used up in turn: the first Lista goes to column 1, the second
    // to column 3. Matching by header alone would give both columns the same width.
    EXPECT_EQ((std::vector<int>{c(1).Width(), c(2).Width(), c(3).Width()}), (std::vector<int>{1500, 1200, 900}));
}

// Each TEST_P above runs once per engine, with the engine's name at the end of the test name.
INSTANTIATE_TEST_SUITE_P(Engines, ConfigFormEnBase, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         nombreMotor);

} // namespace
