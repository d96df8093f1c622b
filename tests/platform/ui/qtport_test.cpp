// The real message boxes: titles shown whole, and the icon of a box that
// asks nothing.
#include "platform/ui/qtport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct Visto {
    int ancho = 0;
    QMessageBox::Icon icono = QMessageBox::NoIcon;
};

// Shows the message, looks at the box while it waits and presses its first button.
Visto muestra(const ui::Message& m) {
    Visto v;
    QTimer::singleShot(0, [&v] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        v.ancho = box->width();
        v.icono = box->icon();
        box->buttons().front()->click();
    });
    ui::QtPort port;
    port.message(m);
    return v;
}

TEST(QtPortMensajes, TheTitleFitsAndABoxThatAsksNothingInforms) {
    const QString titulo = QStringLiteral("Aviso al Usuario");
    const Visto corto = muestra(ui::Message{QStringLiteral("Ok"), titulo, ui::Buttons::OK, ui::Icon::Question, 0});
    QFont negrita = QApplication::font();
    negrita.setBold(true);
    EXPECT_GE(corto.ancho, QFontMetrics(negrita).horizontalAdvance(titulo) + 100);
    EXPECT_EQ(corto.icono, QMessageBox::Information);

    const Visto pregunta = muestra(ui::Message{QStringLiteral("¿Seguro?"), QStringLiteral("ATENCIÓN"), ui::Buttons::YesNo,
                                               ui::Icon::Question, 1});
    EXPECT_EQ(pregunta.icono, QMessageBox::Question);
}

} // namespace
