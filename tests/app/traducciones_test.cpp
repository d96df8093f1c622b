#include "app/traducciones.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTranslator>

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

} // namespace
