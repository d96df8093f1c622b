// The real message boxes: titles shown whole, and the icon of a box that
// asks nothing.
#include "platform/ui/qtport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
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

// Qt's file dialog starts in the folder the request names, and in the
// user's home when it names none, never in the folder the program was
// started from.
TEST(QtPortArchivos, TheFileDialogStartsInTheFolderAskedOrAtHome) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_NE(QDir::currentPath(), QDir::homePath());
    const struct {
        const char* caso;
        QString carpeta;
        QString nombre;
        QString esperada;
    } casos[] = {
        {"a bare name", QString(), QStringLiteral("INVENT.TXT"), QDir::homePath()},
        {"nothing", QString(), QString(), QDir::homePath()},
        {"a folder and a name", dir.path(), QStringLiteral("INVENT.TXT"), dir.path()},
    };
    for (const auto& c : casos) {
        for (const bool guardar : {false, true}) {
            SCOPED_TRACE(std::string(c.caso) + (guardar ? " (save)" : " (open)"));
            QString vista = QStringLiteral("<sin diálogo>");
            QTimer::singleShot(0, [&vista] {
                auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!d)
                    return;
                vista = d->directory().absolutePath();
                d->reject();
            });
            ui::FileRequest r;
            r.filter = QStringLiteral("Archivos de Texto|*.TXT");
            r.folder = c.carpeta;
            r.fileName = c.nombre;
            ui::QtPort port;
            EXPECT_EQ(guardar ? port.saveFile(r) : port.openFile(r), QString());
            EXPECT_EQ(vista, QDir(c.esperada).absolutePath());
        }
    }
}

} // namespace
