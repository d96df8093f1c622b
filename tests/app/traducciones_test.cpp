#include "app/traducciones.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTranslator>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Qt's own dialogs speak Spanish once the program has started: the file
// dialog's buttons and the texts of the print dialog.
TEST(TraduccionesQt, QtsOwnDialogsSpeakSpanish) {
    QTranslator* t = app::instalaTraduccionesQt();
    ASSERT_NE(t, nullptr) << "qtbase_es.qm no está en " << app::carpetaTraduccionesQt().toStdString();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    EXPECT_NE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Print"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    {
        QFileDialog d;
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setAcceptMode(QFileDialog::AcceptSave);
        auto* botones = d.findChild<QDialogButtonBox*>();
        ASSERT_NE(botones, nullptr);
        QStringList textos;
        for (QAbstractButton* b : botones->buttons())
            textos << b->text().remove(QLatin1Char('&'));
        EXPECT_TRUE(textos.contains(QStringLiteral("Cancelar"))) << textos.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(textos.contains(QStringLiteral("Save"))) << textos.join(QLatin1Char('|')).toStdString();
    }
    QCoreApplication::removeTranslator(t);
    delete t;
    // A machine without the catalogue keeps going, in English.
    EXPECT_EQ(app::instalaTraduccionesQt(QStringLiteral("/no/existe")), nullptr);
}

// Where Qt's Spanish catalogue falls short, the program's own texts fill in:
// the print dialog's page range and two-sided printing.
TEST(TraduccionesQt, ThePrintDialogsPageRangeSpeaksSpanish) {
    QTranslator* t = app::instalaTraduccionesQt();
    ASSERT_NE(t, nullptr);
    {
        QPrinter impresora;
        QPrintDialog d(&impresora);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        auto* paginas = d.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
        auto* dobleCara = d.findChild<QGroupBox*>(QStringLiteral("duplex"));
        ASSERT_TRUE(paginas && dobleCara);
        EXPECT_EQ(paginas->text(), QStringLiteral("Páginas"));
        EXPECT_EQ(dobleCara->title(), QStringLiteral("Impresión a doble cara"));
        QStringList ingles;
        for (const QAbstractButton* b : d.findChildren<QAbstractButton*>())
            for (const char* texto : {"Pages", "Off", "Long side binding", "Short side binding"})
                if (b->text() == QLatin1String(texto))
                    ingles << b->text();
        EXPECT_TRUE(ingles.isEmpty()) << ingles.join(QLatin1Char('|')).toStdString();
    }
    QCoreApplication::removeTranslator(t);
    delete t;
    // The texts that filled in went with the catalogue.
    EXPECT_EQ(QCoreApplication::translate("QPrintSettingsOutput", "Pages"), QStringLiteral("Pages"));
}

// A workstation without regional settings gets Spanish dates in Qt's file
// dialog, and the programs it starts keep the environment they had; one
// with settings of its own keeps them. Checked in a child that starts as
// the program does.
TEST(TraduccionesQt, TheFileDialogDatesFollowTheProgramsLocale) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath(QStringLiteral("Conteos")));
    QFile f(dir.filePath(QStringLiteral("INVENT.TXT")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1+7790001000011\r\n");
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 12, 15), QTime(15, 4)), QFileDevice::FileModificationTime));
    f.close();
    const auto corre = [&](const QString& lang) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MONETARY", "LC_MESSAGES", "LANGUAGE"})
            env.remove(QString::fromLatin1(v));
        env.insert(QStringLiteral("LANG"), lang);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(CONTARIOS_LOCALE_HIJO), {dir.path()});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString sinAjustes = corre(QStringLiteral("C.UTF-8"));
    EXPECT_TRUE(sinAjustes.contains(QStringLiteral("ENTRADA=INVENT.TXT|")));
    EXPECT_TRUE(sinAjustes.contains(QStringLiteral("|15/12/24 15:04\n"))) << sinAjustes.toStdString();
    EXPECT_TRUE(sinAjustes.contains(QStringLiteral("ENTRADA=Conteos|Carpeta|"))) << sinAjustes.toStdString();
    EXPECT_TRUE(sinAjustes.contains(QStringLiteral("LC_ALL=\n"))) << sinAjustes.toStdString();
    const QString conAjustes = corre(QStringLiteral("en_US.UTF-8"));
    EXPECT_TRUE(conAjustes.contains(QStringLiteral("|12/15/24 3:04"))) << conAjustes.toStdString();
}

} // namespace
