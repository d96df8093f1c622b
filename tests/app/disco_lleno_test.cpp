// The program's writers on a disk that is full: each says in Spanish that
// it could not save, and the file it would have replaced is left byte for
// byte as it was (the disk is a small tmpfs of the test's own; without root
// the tests skip and say why).
#include "app/accesodirecto.h"
#include "app/archivos.h"
#include "app/globals.h"
#include "app/prm.h"

#include "carpetas_prueba.h"
#include "platform/controls/textbox.h"
#include "support/disco_chico.h"
#include "support/helpers.h"
#include "support/scripted_ui.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using testsupport::escribeArchivo;
using testsupport::leeArchivo;

const QByteArray kIni("[Plataforma]\r\nMotor=postgresql\r\n[LoginBase]\r\nUsuario=rolviejo\r\nClave=ENC1:x\r\n"
                      "[Otra]\r\nA=1\r\n");

class DiscoLleno : public ::testing::Test {
protected:
    void SetUp() override {
        if (!disco_.montado())
            GTEST_SKIP() << disco_.motivo().toStdString();
    }
    testsupport::DiscoChico disco_{128};
    apptest::CarpetasPrueba carpetas_;
    testsupport::ScriptedUi ui_;
};

} // namespace

TEST_F(DiscoLleno, AWindowsStateIsNotSavedAndTheOldFileStays) {
    qputenv("CONTARIOS_DATA_DIR", disco_.carpeta().toLocal8Bit());
    QWidget w;
    w.setObjectName(QStringLiteral("Frm_Pl_Contarios"));
    auto* obs = new ctl::TextBox(&w);
    obs->setObjectName(QStringLiteral("txtObservaciones"));
    obs->setText(QStringLiteral("Conteo de fin de mes"));
    const QString ruta = app::rutaPRM(&w, QString());
    QByteArray anterior;
    for (int i = 0; i < 24; ++i)
        anterior += app::codificaRegistroPRM({QStringLiteral("txtFields%1").arg(i), QStringLiteral("valor %1").arg(i)});
    ASSERT_EQ(anterior.size(), 6744);
    escribeArchivo(ruta, anterior);
    disco_.llena();

    ui_->answer(ui::OK);
    EXPECT_FALSE(app::GrabarEstadoPRM(&w, QString()));
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text,
              QStringLiteral("No se pudo guardar el estado de la ventana en el archivo \"%1\": no queda espacio en el "
                             "disco.")
                  .arg(ruta));
    EXPECT_EQ(leeArchivo(ruta), anterior);
    EXPECT_EQ(disco_.archivos(), QStringList{QStringLiteral("Frm_Pl_Contarios.PRM")});
}

TEST_F(DiscoLleno, ACopyAShortcutAndTheDialogsFolderLeaveNothingHalfWritten) {
    // A copy onto the full disk: no copy, the reason, the destination as it was.
    const QString origen = carpetas_.ruta(QStringLiteral("foto.jpg"));
    escribeArchivo(origen, QByteArray(40000, 'f'));
    const QString destino = disco_.ruta(QStringLiteral("foto.jpg"));
    escribeArchivo(destino, "la foto anterior");
    disco_.llena();
    QString porque;
    EXPECT_FALSE(app::CopiaArchivo(origen, destino, &porque));
    EXPECT_EQ(porque, QStringLiteral("No se pudo grabar el archivo «%1»: no queda espacio en el disco.").arg(destino));
    EXPECT_EQ(leeArchivo(destino), QByteArray("la foto anterior"));

    // The desktop shortcut is not "creado correctamente".
    app::setCarpetaEscritorio(disco_.carpeta());
    ui_->answer(ui::OK);
    app::CreaAccesoDirecto(QStringLiteral("SRV"), QStringLiteral("EMP"), QStringLiteral("ANA"));
    app::setCarpetaEscritorio(QString());
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("Se ha producido un error: no queda espacio en el disco."));
    EXPECT_EQ(ui_->messages()[0].icon, ui::Icon::Critical);

    // The file dialog's folder is only a convenience: not kept, nothing else
    // of the settings lost.
    qputenv("CONTARIOS_CONFIG_DIR", disco_.carpeta().toLocal8Bit());
    disco_.vacia();
    const QString ini = disco_.ruta(QStringLiteral("ZT417mx.INI"));
    escribeArchivo(ini, kIni);
    disco_.llena();
    app::gUsuarioLogeado = QStringLiteral("DEPOSITO");
    app::recuerdaCarpetaDialogoArchivos(QStringLiteral("/home/deposito/conteos/conteo.txt"));
    app::gUsuarioLogeado.clear();
    EXPECT_EQ(leeArchivo(ini), kIni);
    EXPECT_EQ(disco_.archivos(), (QStringList{QStringLiteral(".ZT417mx.INI.lock"), QStringLiteral("ZT417mx.INI"),
                                              QStringLiteral("foto.jpg")}));
}

// The program itself: "--login-servidor" on a full disk says it could not
// save, ends with a non-zero code, and the settings file keeps every byte.
TEST_F(DiscoLleno, TheServerLoginCommandFailsAndKeepsTheSettings) {
    const QString ini = disco_.ruta(QStringLiteral("ZT417mx.INI"));
    escribeArchivo(ini, kIni);
    disco_.llena();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CONTARIOS_CONFIG_DIR"), disco_.carpeta());
    env.insert(QStringLiteral("CONTARIOS_DATA_DIR"), carpetas_.datos());
    p.setProcessEnvironment(env);
    const auto guarda = [&p](const char* motor) {
        p.start(QStringLiteral(CONTARIOS_PROGRAM),
                {QStringLiteral("--login-servidor"), QString::fromLatin1(motor), QStringLiteral("rolnuevo")});
        p.waitForStarted();
        p.write("secreta\n");
        p.closeWriteChannel();
        return p.waitForFinished(30000);
    };
    ASSERT_TRUE(guarda("postgresql"));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
              QStringLiteral("No se pudo guardar la configuración: No se pudo grabar el archivo «%1»: no queda espacio en "
                             "el disco.\n")
                  .arg(ini));
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    EXPECT_EQ(leeArchivo(ini), kIni);

    // With room, the three keys are saved together and the rest stays.
    disco_.vacia();
    ASSERT_TRUE(guarda("sqlserver"));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QByteArray ahora = leeArchivo(ini);
    EXPECT_TRUE(ahora.startsWith("[Plataforma]\r\nMotor=sqlserver\r\n[LoginBase]\r\nUsuario=rolnuevo\r\nClave=ENC1:"));
    EXPECT_TRUE(ahora.endsWith("\r\n[Otra]\r\nA=1\r\n"));
    EXPECT_FALSE(ahora.contains("secreta"));
}
