// The input blocker of a window while a unit of work runs: the window's
// keys, clicks, wheel, shortcuts, context menus and close request are
// dropped, delivered as the window system and the test helpers deliver
// them; another window (a message box the unit opens over it) still works,
// and painting goes on.
#include "platform/ui/bloqueoentrada.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A widget that counts what reaches it.
class Contador : public QWidget {
public:
    int menus = 0, pintadas = 0;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override {
        ++menus;
        e->accept();
    }
    void paintEvent(QPaintEvent*) override {
        ++pintadas;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

class Bloqueo : public ::testing::Test {
protected:
    void SetUp() override {
        ventana = std::make_unique<QWidget>();
        auto* l = new QVBoxLayout(ventana.get());
        texto = new QLineEdit(ventana.get());
        boton = new QPushButton(QStringLiteral("Cerrar Planilla"), ventana.get());
        numero = new QSpinBox(ventana.get());
        numero->setRange(0, 100);
        numero->setValue(50);
        contador = new Contador;
        contador->setMinimumSize(40, 40);
        l->addWidget(texto);
        l->addWidget(boton);
        l->addWidget(numero);
        l->addWidget(contador);
        atajo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), ventana.get());
        atajo->setContext(Qt::WindowShortcut);
        QObject::connect(boton, &QPushButton::clicked, [this] { ++clics; });
        QObject::connect(atajo, &QShortcut::activated, [this] { ++atajos; });
        ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
        // A box the unit opens over the window, parented to it as message
        // boxes are.
        dialogo = new QDialog(ventana.get());
        auto* ld = new QVBoxLayout(dialogo);
        textoDialogo = new QLineEdit(dialogo);
        botonDialogo = new QPushButton(QStringLiteral("Aceptar"), dialogo);
        ld->addWidget(textoDialogo);
        ld->addWidget(botonDialogo);
        QObject::connect(botonDialogo, &QPushButton::clicked, [this] { ++clicsDialogo; });
    }
    void TearDown() override { ventana.reset(); }

    // The user's hands on the window, each way the events arrive.
    void manos() {
        QTest::keyClicks(texto, QStringLiteral("123"));
        QTest::keyClick(texto, Qt::Key_Delete);
        QTest::mouseClick(boton, Qt::LeftButton);
        // Through the window system: press, release, press, release.
        QTest::mouseDClick(ventana->windowHandle(), Qt::LeftButton, {}, boton->mapTo(ventana.get(), boton->rect().center()));
        QTest::keyClick(ventana.get(), Qt::Key_K, Qt::ControlModifier);
        QWheelEvent rueda(QPointF(5, 5), numero->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(numero, &rueda);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), contador->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(contador, &menu);
    }

    std::unique_ptr<QWidget> ventana;
    QLineEdit* texto = nullptr;
    QPushButton* boton = nullptr;
    QSpinBox* numero = nullptr;
    Contador* contador = nullptr;
    QShortcut* atajo = nullptr;
    QDialog* dialogo = nullptr;
    QLineEdit* textoDialogo = nullptr;
    QPushButton* botonDialogo = nullptr;
    int clics = 0, atajos = 0, clicsDialogo = 0;
};

TEST_F(Bloqueo, TheWindowTakesNoInputWhileHeldAndAllOfItAfterwards) {
    {
        ui::BloqueoEntrada bloqueo(texto);   // any widget names its window
        manos();
        EXPECT_EQ(texto->text(), QString());
        EXPECT_EQ(clics, 0);
        EXPECT_EQ(atajos, 0);
        EXPECT_EQ(numero->value(), 50);
        EXPECT_EQ(contador->menus, 0);
        EXPECT_GT(bloqueo.descartados(), 0);

        // Its close request is refused, as the window system sends it (the
        // title bar's button, Alt+F4) and as close() asks.
        EXPECT_FALSE(ventana->windowHandle()->close());
        EXPECT_FALSE(ventana->close());
        EXPECT_TRUE(ventana->isVisible());

        // Painting goes on.
        const int antes = contador->pintadas;
        contador->repaint();
        EXPECT_GT(contador->pintadas, antes);
    }
    manos();
    EXPECT_EQ(texto->text(), QStringLiteral("123"));
    EXPECT_EQ(clics, 3);   // a click, and a double click that clicks twice
    EXPECT_EQ(atajos, 1);
    EXPECT_NE(numero->value(), 50);
    EXPECT_EQ(contador->menus, 1);
    EXPECT_TRUE(ventana->close());
}

TEST_F(Bloqueo, AnotherWindowOpenedMeanwhileStillWorks) {
    ui::BloqueoEntrada bloqueo(ventana.get());
    // Nested blockers of the same window hold until the last one goes.
    {
        ui::BloqueoEntrada otro(ventana.get());
    }
    dialogo->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialogo));
    QTest::keyClicks(textoDialogo, QStringLiteral("Si"));
    QTest::mouseClick(botonDialogo, Qt::LeftButton);
    EXPECT_EQ(textoDialogo->text(), QStringLiteral("Si"));
    EXPECT_EQ(clicsDialogo, 1);
    EXPECT_TRUE(dialogo->close());
    QTest::keyClicks(texto, QStringLiteral("9"));
    EXPECT_EQ(texto->text(), QString());
}

} // namespace
