/*
 * Checks how the command bar's properties behave when they are assigned, announced, written to a
 * PropertyBag and read back. A test sets up a bar or fills a bag by hand, passes the state through
 * WriteProperties or ReadProperties, and compares the getters with the values expected after
 * limits, aliases and defaults. Tests that build a bar create an EntornoBarra first. The bag has a
 * test of its own, since the loads rely on its case-blind names and type checks.
 */
#include "cmdbar/utilqv.h"
#include "entorno_barra.h"
#include "platform/core/vberror.h"

#include <gtest/gtest.h>

using cmdbar::PropertyBag;
using cmdbar::UtilQv;

namespace {

// Saves a bar and loads the store into a fresh one, through the store's text.
struct IdaYVuelta {
    PropertyBag bolsa;
    std::unique_ptr<UtilQv> cargada;
    // The bag stays a member so that a test can see which keys were written, while the new bar
    // reads a second bag parsed from the text. A value that the text form loses therefore shows up
    // as a wrong getter.
    explicit IdaYVuelta(const UtilQv& original) {
        original.WriteProperties(bolsa);
        cargada = std::make_unique<UtilQv>();
        cargada->ReadProperties(PropertyBag::fromText(bolsa.toText()));
    }
};

// Collects the property names announced while f runs, in order of emission. The lambda is called
// inside the setter, so the list is complete when f returns. It holds a reference to the local
// list, so it has to be disconnected before this function ends.
QStringList avisos(UtilQv& b, const std::function<void()>& f) {
    QStringList out;
    auto c = QObject::connect(&b, &UtilQv::propertyChanged, [&](const QString& n) { out << n; });
    f();
    QObject::disconnect(c);
    return out;
}

} // namespace

// Each row gives the values assigned, the keys that must then be in the bag and the values read
// back. In the third row a height of 300 comes back as 480 and a gap of -500 as -300, the lower
// limits.
TEST(UtilQvProperties, LengthsSurviveASaveAndALoad) {
    testsupport::EntornoBarra e;
    const struct {
        float alto, separacion;
        QStringList claves;   // length keys stored
        float altoLeido, separacionLeida;
    } casos[] = {
        {520, 0, {}, 520, 0},
        {600, 30, {"ItemHeight", "ItemGap", "ButtonGap", "SeparacionBotones"}, 600, 30},
        {300, -500, {"ItemHeight", "ItemGap", "ButtonGap", "SeparacionBotones"}, 480, -300},
    };
    for (const auto& c : casos) {
        UtilQv barra;
        barra.InitProperties();
        barra.setItemHeight(c.alto);
        barra.setItemGap(c.separacion);
        IdaYVuelta r(barra);
        // All four keys are tested in each row, so a key stored for a default value fails just as
        // a missing one does.
        for (const char* k : {"ItemHeight", "ItemGap", "ButtonGap", "SeparacionBotones"})
            EXPECT_EQ(r.bolsa.contains(QString::fromLatin1(k)), c.claves.contains(QString::fromLatin1(k))) << k << c.alto;
        EXPECT_EQ(r.cargada->ItemHeight(), c.altoLeido) << c.alto;
        EXPECT_EQ(r.cargada->ItemGap(), c.separacionLeida) << c.alto;
    }
    // An older store with "ItemGap" 30 alone loads no gap; a stored negative group gap loads as it is.
    PropertyBag vieja;
    vieja.WriteProperty(QStringLiteral("ItemGap"), 30.0f);
    vieja.WriteProperty(QStringLiteral("GroupGap"), -40.0f);
    vieja.WriteProperty(QStringLiteral("topbotones"), 25.0f);
    UtilQv barra;
    barra.ReadProperties(vieja);
    EXPECT_EQ(barra.ItemGap(), 0);
    EXPECT_EQ(barra.GroupGap(), -40);
    EXPECT_EQ(barra.TopOffset(), 25);
}

TEST(UtilQvProperties, AssignmentRulesAndNotices) {
    testsupport::EntornoBarra e;
    UtilQv b;
    b.InitProperties();
    // Both icon setters leave the size alone when given 0, but setTamanoIcono still sends its two
    // notices.
    EXPECT_EQ(avisos(b, [&] { b.setIconSize(0); }), QStringList{});
    EXPECT_EQ(b.IconPx(), 42);
    EXPECT_EQ(avisos(b, [&] { b.setTamanoIcono(0); }), (QStringList{"IconPx", "TamanoIcono"}));
    EXPECT_EQ(b.IconPx(), 42);
    // IconSize counts 15 units to a pixel: 42 * 15 = 630, and 480 / 15 = 32 below.
    EXPECT_EQ(b.IconSize(), 630);
    b.setIconSize(480);
    EXPECT_EQ(b.IconPx(), 32);
    // -900 is held at -300. ItemGap returns the same value, though no notice names it.
    EXPECT_EQ(avisos(b, [&] { b.setSeparacionBotones(-900); }), (QStringList{"ButtonGap", "SeparacionBotones"}));
    EXPECT_EQ(b.ItemGap(), -300);
    EXPECT_EQ(avisos(b, [&] { b.setModoHorizontal(true); }), QStringList{"ModoHorizontal"});
    EXPECT_FALSE(b.AutoOrientacion());

    // The check of IMPRESORA only while it is checkable.
    b.setImpresoraCheckable(false);
    EXPECT_EQ(avisos(b, [&] { b.setImpresoraChecked(true); }), QStringList{});
    EXPECT_FALSE(b.ImpresoraChecked());
    // Switching checkable off also clears a check that is already set, so the order of these three
    // calls matters.
    b.setImpresoraCheckable(true);
    b.setImpresoraChecked(true);
    b.setImpresoraCheckable(false);
    EXPECT_FALSE(b.ImpresoraChecked());

    // A value that is no Boolean raises a type mismatch and changes nothing.
    EXPECT_EQ(testsupport::errorOf([&] { b.setConTitulo(QStringLiteral("quizas")); }), 13);
    EXPECT_TRUE(b.ShowCaptions());
    EXPECT_EQ(testsupport::errorOf([&] { b.setNuevoEnabled(QStringLiteral("x")); }), 13);
    EXPECT_TRUE(b.NuevoEnabled().toBool());
    b.setConTitulo(QStringLiteral("False"));
    EXPECT_FALSE(b.ShowCaptions());
    b.setEnabled(0);
    EXPECT_FALSE(b.Enabled().toBool());
}

TEST(UtilQvProperties, ItemStatesOfTheStandardTags) {
    testsupport::EntornoBarra e;
    UtilQv b;
    b.ClearItems();
    EXPECT_TRUE(b.NuevoEnabled().toBool());   // reading loads the default items
    EXPECT_EQ(b.ItemCount(), 19);
    // ConsultaEnabled and consultarEnabled are two names for one item state: a write through
    // either is seen through the other.
    b.setConsultaEnabled(false);
    EXPECT_FALSE(b.consultarEnabled().toBool());
    b.setconsultarEnabled(true);
    EXPECT_TRUE(b.ConsultaEnabled().toBool());
    EXPECT_FALSE(b.CajaEnabled().toBool());
    // The setter announces the change, yet the getter stays false, and false is also what the bag
    // receives below.
    EXPECT_EQ(avisos(b, [&] { b.setCajaEnabled(true); }), QStringList{"CajaEnabled"});
    EXPECT_FALSE(b.CajaEnabled().toBool());

    b.setConsultaVisible(false);
    PropertyBag bolsa;
    b.WriteProperties(bolsa);
    EXPECT_TRUE(bolsa.names().contains(QStringLiteral("consultarVisible")));
    EXPECT_FALSE(bolsa.contains(QStringLiteral("ConsultaVisible")) &&
                 !bolsa.names().contains(QStringLiteral("consultarVisible")));
    EXPECT_EQ(bolsa.ReadProperty(QStringLiteral("CajaEnabled")), QVariant(false));
    EXPECT_EQ(bolsa.ReadProperty(QStringLiteral("CausVisible")), QVariant(false));
    UtilQv cargada;
    cargada.ReadProperties(bolsa);   // read as "Consultar": found without regard to case
    EXPECT_FALSE(cargada.ItemVisible(QStringLiteral("CONSULTAR")));
}

// The two lists hold 7 and 12 tags, 19 in all. Both groups are stored as enabled, so it is the
// Visible keys that decide which items appear.
TEST(UtilQvProperties, CountSheetWindowStoreLoadsItsSevenItems) {
    testsupport::EntornoBarra e;
    PropertyBag bolsa;
    const QStringList visibles{"Nuevo", "Borrar", "Reporte", "consultar", "Cancelar", "Grabar", "Cerrar"};
    const QStringList ocultos{"Planilla", "Cliente", "Pedido", "Remito", "Cajero", "UnidadNegocio", "Importar",
                              "ProcesarIA", "Pantalla", "Impresora", "Compartir", "Ajustes"};
    for (const QString& s : visibles) {
        bolsa.WriteProperty(s + QStringLiteral("Enabled"), true);
        bolsa.WriteProperty(s + QStringLiteral("Visible"), true);
    }
    for (const QString& s : ocultos) {
        bolsa.WriteProperty(s + QStringLiteral("Enabled"), true);
        bolsa.WriteProperty(s + QStringLiteral("Visible"), false);
    }
    for (const char* s : {"Caja", "Cambiar", "Change", "Caus"}) {
        bolsa.WriteProperty(QString::fromLatin1(s) + QStringLiteral("Enabled"), false);
        bolsa.WriteProperty(QString::fromLatin1(s) + QStringLiteral("Visible"), false);
    }
    bolsa.WriteProperty(QStringLiteral("NormalBackColor"), 255);
    bolsa.WriteProperty(QStringLiteral("Estilo"), 4);
    bolsa.WriteProperty(QStringLiteral("ImageFolder"), QStringLiteral("C:\\viejo\\"));
    // The folder expected at the end is this path plus img_menu, so the setting has to exist
    // before the load.
    e.ini(QStringLiteral("VexaGestion"), QStringLiteral("PathSistema"), QStringLiteral("C:\\Suite"));

    UtilQv b;
    b.ReadProperties(bolsa);
    QStringList vistos;
    for (int i = 0; i < b.ItemCount(); ++i)
        if (b.item(i).IsVisible)
            vistos << b.item(i).Tag;
    EXPECT_EQ(vistos, (QStringList{"NUEVO", "BORRAR", "REPORTE", "CONSULTAR", "CANCELAR", "GRABAR", "CERRAR"}));
    // The look and the image folder come from the settings, not from the store.
    EXPECT_EQ(b.Estilo(), 1);
    EXPECT_EQ(b.NormalBackColor(), ctl::rgb(96, 138, 204));
    EXPECT_EQ(b.ImageFolder(), QStringLiteral("C:\\Suite\\img_menu\\"));
}

TEST(UtilQvProperties, StoreMatchesNamesWithoutCaseAndLeavesOutDefaults) {
    PropertyBag bolsa;
    // The third argument is the default. 520 equals it and is not stored, so the later read, with
    // 600 as its default, returns 600.
    bolsa.WriteProperty(QStringLiteral("Alto"), 520.0f, 520.0f);
    // An equals sign, a line break and a backslash could be taken for syntax in the text form;
    // they must come back unchanged.
    bolsa.WriteProperty(QStringLiteral("Texto"), QStringLiteral("a=b\nc\\d"), QString());
    bolsa.WriteProperty(QStringLiteral("Marca"), true, false);
    bolsa.WriteProperty(QStringLiteral("Numero"), QVariant::fromValue<short>(7));
    EXPECT_FALSE(bolsa.contains(QStringLiteral("alto")));
    const PropertyBag leida = PropertyBag::fromText(bolsa.toText());
    EXPECT_EQ(leida.ReadProperty(QStringLiteral("ALTO"), 600.0f).toFloat(), 600.0f);
    EXPECT_EQ(leida.ReadProperty(QStringLiteral("texto"), QString()).toString(), QStringLiteral("a=b\nc\\d"));
    EXPECT_EQ(leida.ReadProperty(QStringLiteral("marca"), false), QVariant(true));
    EXPECT_EQ(leida.ReadProperty(QStringLiteral("numero"), 0).toInt(), 7);
    // A stored text that is not a number stops the read with a type mismatch.
    EXPECT_EQ(testsupport::errorOf([&] { leida.ReadProperty(QStringLiteral("Texto"), 1.0f); }), 13);
    // A value equal to its default removes an older one.
    bolsa.WriteProperty(QStringLiteral("MARCA"), false, false);
    EXPECT_FALSE(bolsa.contains(QStringLiteral("Marca")));
}

TEST(UtilQvProperties, AStoredValueOfTheWrongTypeStopsTheLoadAndLeavesABarThatStillLaysOut) {
    testsupport::EntornoBarra e;
    PropertyBag bolsa;
    bolsa.WriteProperty(QStringLiteral("ItemHeight"), QStringLiteral("alto"));
    UtilQv b;
    // Sized before the failing load, so that the bar has room to lay out its items once
    // LoadDefaultItems runs.
    b.resize(900, 65);
    EXPECT_EQ(testsupport::errorOf([&] { b.ReadProperties(bolsa); }), 13);
    // The batch update ended with the error: changes lay the bar out again.
    b.LoadDefaultItems();
    EXPECT_TRUE(b.elemento(0).picVisible);
    EXPECT_EQ(b.elemento(1).pic.left(), 1080);
}
