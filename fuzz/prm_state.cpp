// A window's saved state (".PRM") on any bytes: the records read from the
// file are whole 281-byte records, and restoring them into a window with a
// control of each kind the state keeps (and the window's place and size)
// never crashes or lets anything but the controls' own refusals escape.
#include "app/prm.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/textbox.h"
#include "platform/controls/textboxarray.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct Entorno {
    QTemporaryDir datos;
    std::unique_ptr<QApplication> app;
    QWidget w;
    ctl::TextBoxArray campos{QStringLiteral("txtFields")};

    static Entorno* crea() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char nombre[] = "fuzz_prm_state";
        static char* argv[] = {nombre, nullptr};
        auto* app = new QApplication(argc, argv);
        auto* e = new Entorno;
        e->app.reset(app);
        qputenv("CONTARIOS_DATA_DIR", e->datos.path().toLocal8Bit());
        return e;
    }

    Entorno() {
        w.setObjectName(QStringLiteral("Frm_Fuzz"));
        (new ctl::TextBox(&w))->setObjectName(QStringLiteral("txtNombre"));
        campos.load(2, &w);
        (new ctl::CheckBox(&w))->setObjectName(QStringLiteral("chkTodos"));
        (new ctl::OptionButton(&w))->setObjectName(QStringLiteral("optUno"));
        auto* combo = new ctl::ComboBox(&w);
        combo->setObjectName(QStringLiteral("cboOrden"));
        for (const char* s : {"Codigo", "Descripcion", "Rubro"})
            combo->AddItem(QString::fromLatin1(s));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Entorno* e = Entorno::crea();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto registros = app::leeRegistrosPRM(bytes);
    if (qsizetype(registros.size()) != bytes.size() / app::kLargoRegistroPRM)
        std::abort();
    try {
        for (const QString& sufijo : {QString(), QStringLiteral("_F")}) {
            QFile f(app::rutaPRM(&e->w, sufijo));
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                std::abort();
            f.close();
            e->w.setGeometry(40, 60, 300, 200);
            app::CargarEstadoPRM(&e->w, sufijo);
            app::CargarEstadoPRM(&e->w, sufijo, QStringLiteral("cboOrden"));
        }
    } catch (...) {
        std::abort();
    }
    return 0;
}
