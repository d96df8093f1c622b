// The sample company of a first run: a small food and household wholesaler
// with two depots, so that a new user can open a count sheet at once.
#include "schema/schema.h"

#include "platform/core/privado.h"
#include "schema/ddl.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <sodium.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace schema {

using sql::Engine;

namespace {

// Deterministic numbers for the sample (splitmix64): the same company on
// every machine and every run.
class Sequence {
public:
    // The seed alone fixes the whole run of numbers; two objects with the same seed give the same
    // ones.
    explicit Sequence(std::uint64_t seed) : state_(seed) {}
    // Adds a constant to the state and mixes a copy of it. The sums and products wrap at 64 bits,
    // which is well defined for unsigned numbers and part of the method.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must be above zero, as it is the divisor. The remainder is taken in 64
    // bits before narrowing, so it fits an int.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    // Moves on with each number drawn, so one more or one fewer call changes everything drawn
    // after it.
    std::uint64_t state_;
};

// articulos() starts from this seed and the opening stock from the next one, so a change in how
// one draws leaves the other alone. A new seed changes the sample's costs and quantities.
constexpr std::uint64_t kSeed = 20250102;

// Stored form of a numeric code: right-aligned with leading blanks.
QString code(int n, int width) { return QString::number(n).rightJustified(width, QLatin1Char(' ')); }
// Takes the digits as text, because a 13-digit barcode does not fit an int. Text already as long
// as the width or longer is left uncut.
QString code(const QString& digits, int width) { return digits.rightJustified(width, QLatin1Char(' ')); }

// GS1 check digit: weights 3 and 1 alternating from the rightmost data digit.
QString withCheckDigit(const QString& data) {
    // Example: 779100100001 gives 3 + 1 + 3 + 9 + 21 + 7 = 44, so the check digit is 6 and the
    // code 7791001000016. Counting from the right lets the same loop serve the 12 digits of a unit
    // and the 13 of a box. The argument must hold digits only.
    int sum = 0;
    for (int i = 0; i < data.size(); ++i) {
        const int digit = data.at(data.size() - 1 - i).digitValue();
        sum += digit * (i % 2 == 0 ? 3 : 1);
    }
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    return data + QString::number((10 - sum % 10) % 10);
}

// Rounds an amount to cents, halves away from zero: 879.6296 becomes 879.63.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

// One product line of the sample: six articles, each of its own variety
// (and of one of the brands), sold in one presentation. A variety names
// neither brand nor presentation: the sheet adds both to the description of
// a line typed in by hand, and the loaded lines tell the articles apart by
// the variety alone.
struct Producto {
    const char* anterior;        // the line's single name in samples made before the varieties
    // Needs one entry for each of the kMarcasPorProducto articles; a missing one would be a null
    // pointer and leave its article without a description.
    const char* variedades[6];
    const char* presentacion;
    int costo;  // base cost in pesos
};

// One classification of the sample with its family and ten product lines. Its place in kRubros
// also gives its code and picks its supplier from kProveedores.
struct Rubro {
    const char* descripcion;
    const char* familia;
    const char* familiaDescripcion;
    // Sold by weight: its articles get the kilogram as unit, no box or second barcode, and stock
    // with three decimals.
    bool pesable;
    Producto productos[10];
};

// The order is part of the data. articulos() numbers the articles by their place here, and
// nombraVariedadesDelEjemplo() finds the articles of older files by that number and the name in
// anterior. Moving or inserting a line would shift the codes after it, and the old names have to
// stay letter for letter.
const Rubro kRubros[] = {
    {"Almacén", "ALM", "Almacén seco", false,
     {{"Arroz largo fino",
       {"Arroz largo fino", "Arroz doble carolina", "Arroz parboil", "Arroz integral", "Arroz yamaní",
        "Arroz arbóreo"},
       "x 1 kg", 950},
      {"Fideos tallarín",
       {"Fideos tallarín", "Fideos spaghetti", "Fideos mostachol", "Fideos moño", "Fideos tirabuzón",
        "Fideos codito"},
       "x 500 g", 720},
      {"Harina de trigo 000",
       {"Harina de trigo 000", "Harina de trigo 0000", "Harina leudante", "Harina integral", "Harina de maíz",
        "Harina de arroz"},
       "x 1 kg", 610},
      {"Azúcar común",
       {"Azúcar común", "Azúcar mascabo", "Azúcar impalpable", "Azúcar orgánica", "Azúcar rubia",
        "Azúcar en terrones"},
       "x 1 kg", 890},
      {"Yerba mate con palo",
       {"Yerba mate con palo", "Yerba mate sin palo", "Yerba mate suave", "Yerba mate compuesta",
        "Yerba mate barbacuá", "Yerba mate con menta"},
       "x 1 kg", 2900},
      {"Aceite de girasol",
       {"Aceite de girasol", "Aceite de maíz", "Aceite de oliva", "Aceite mezcla", "Aceite de canola",
        "Aceite de soja"},
       "x 900 ml", 1850},
      {"Café molido",
       {"Café molido", "Café en grano", "Café instantáneo", "Café torrado", "Café descafeinado", "Café de filtro"},
       "x 250 g", 2400},
      {"Té en saquitos",
       {"Té negro", "Té verde", "Té de manzanilla", "Té de boldo", "Té de tilo", "Té de frutos rojos"},
       "x 25 u", 650},
      {"Lentejas secas",
       {"Lentejas secas", "Porotos alubia", "Porotos negros", "Garbanzos", "Arvejas partidas",
        "Porotos colorados"},
       "x 400 g", 980},
      {"Polenta instantánea",
       {"Polenta instantánea", "Polenta tradicional", "Sémola de trigo", "Avena arrollada", "Avena instantánea",
        "Copos de maíz"},
       "x 500 g", 540}}},
    {"Bebidas", "BEB", "Bebidas", false,
     {{"Agua mineral sin gas",
       {"Agua mineral sin gas", "Agua mineral con gas", "Agua mineral baja en sodio", "Agua de mesa",
        "Agua purificada", "Agua alcalina"},
       "x 2 l", 520},
      {"Gaseosa cola",
       {"Gaseosa cola", "Gaseosa cola sin azúcar", "Gaseosa naranja", "Gaseosa pomelo", "Gaseosa tónica",
        "Gaseosa manzana"},
       "x 2,25 l", 1450},
      {"Jugo de naranja",
       {"Jugo de naranja", "Jugo de manzana", "Jugo de durazno", "Jugo multifruta", "Jugo de pomelo",
        "Jugo de uva"},
       "x 1 l", 990},
      {"Cerveza rubia",
       {"Cerveza rubia", "Cerveza negra", "Cerveza roja", "Cerveza sin alcohol", "Cerveza de trigo",
        "Cerveza IPA"},
       "x 1 l", 1300},
      {"Vino tinto malbec",
       {"Vino tinto malbec", "Vino tinto cabernet", "Vino tinto merlot", "Vino tinto syrah", "Vino tinto bonarda",
        "Vino tinto tempranillo"},
       "x 750 ml", 2600},
      {"Soda en sifón",
       {"Soda en sifón", "Soda en botella", "Soda saborizada limón", "Soda saborizada pomelo",
        "Soda baja en sodio", "Soda de manantial"},
       "x 1,5 l", 480},
      {"Agua saborizada pomelo",
       {"Agua saborizada pomelo", "Agua saborizada manzana", "Agua saborizada naranja",
        "Agua saborizada durazno", "Agua saborizada limonada", "Agua saborizada pera"},
       "x 1,5 l", 830},
      {"Gaseosa lima limón",
       {"Gaseosa lima limón", "Gaseosa lima limón sin azúcar", "Gaseosa ginger ale", "Gaseosa naranja sin azúcar",
        "Gaseosa pomelo sin azúcar", "Gaseosa tónica sin azúcar"},
       "x 2,25 l", 1390},
      {"Amargo serrano",
       {"Amargo serrano", "Aperitivo de hierbas", "Fernet", "Vermut rosso", "Vermut blanco", "Bitter sin alcohol"},
       "x 1 l", 1750},
      {"Vino blanco torrontés",
       {"Vino blanco torrontés", "Vino blanco chardonnay", "Vino blanco sauvignon blanc", "Vino blanco chenin",
        "Vino rosado", "Vino blanco dulce"},
       "x 750 ml", 2350}}},
    {"Limpieza", "LIM", "Limpieza del hogar", false,
     {{"Lavandina",
       {"Lavandina", "Lavandina en gel", "Lavandina perfumada", "Lavandina concentrada",
        "Lavandina para ropa blanca", "Lavandina con detergente"},
       "x 1 l", 560},
      {"Detergente líquido",
       {"Detergente líquido", "Detergente limón", "Detergente concentrado", "Detergente con glicerina",
        "Detergente aloe vera", "Detergente antibacterial"},
       "x 750 ml", 890},
      {"Jabón en polvo",
       {"Jabón en polvo", "Jabón en polvo baja espuma", "Jabón líquido para ropa", "Jabón en pan",
        "Jabón en polvo para ropa de color", "Quitamanchas en polvo"},
       "x 800 g", 2100},
      {"Limpiador de pisos",
       {"Limpiador de pisos", "Limpiador de pisos lavanda", "Limpiador de pisos pino",
        "Limpiador de pisos de madera", "Limpiador de vidrios", "Limpiador de baño"},
       "x 900 ml", 760},
      {"Esponja doble uso",
       {"Esponja doble uso", "Esponja de acero", "Esponja antirayas", "Paño multiuso", "Paño de piso",
        "Rejilla de cocina"},
       "x 3 u", 430},
      {"Suavizante para ropa",
       {"Suavizante para ropa", "Suavizante concentrado", "Suavizante para bebés", "Suavizante floral",
        "Apresto para planchar", "Perfume para ropa"},
       "x 900 ml", 1150},
      {"Desengrasante de cocina",
       {"Desengrasante de cocina", "Limpiador de horno", "Limpiador antigrasa", "Limpiador de acero inoxidable",
        "Desinfectante de ambientes", "Limpiador multiuso"},
       "x 500 ml", 1280},
      {"Bolsas de residuos",
       {"Bolsas de residuos", "Bolsas de residuos grandes", "Bolsas de consorcio", "Bolsas de residuos perfumadas",
        "Bolsas para freezer", "Bolsas de residuos con manija"},
       "x 30 u", 690},
      {"Rollo de cocina",
       {"Rollo de cocina", "Servilletas de papel", "Pañuelos descartables", "Papel film", "Papel aluminio",
        "Papel manteca"},
       "x 3 u", 1060},
      {"Papel higiénico",
       {"Papel higiénico", "Papel higiénico doble hoja", "Papel higiénico perfumado", "Papel higiénico hoja simple",
        "Papel higiénico reciclado", "Papel higiénico extra largo"},
       "x 4 u", 1320}}},
    {"Perfumería", "PER", "Perfumería", false,
     {{"Shampoo",
       {"Shampoo cabello normal", "Shampoo anticaspa", "Shampoo para cabello graso", "Shampoo para cabello seco",
        "Shampoo infantil", "Shampoo con keratina"},
       "x 400 ml", 1890},
      {"Acondicionador",
       {"Acondicionador cabello normal", "Acondicionador reparador", "Acondicionador para rulos",
        "Acondicionador infantil", "Crema de peinar", "Baño de crema"},
       "x 400 ml", 1950},
      {"Jabón de tocador",
       {"Jabón de tocador", "Jabón de glicerina", "Jabón exfoliante", "Jabón neutro", "Jabón de avena",
        "Jabón antibacterial"},
       "x 90 g", 380},
      {"Pasta dental",
       {"Pasta dental", "Pasta dental blanqueadora", "Pasta dental para encías", "Pasta dental infantil",
        "Pasta dental con flúor", "Gel dental menta"},
       "x 90 g", 970},
      {"Desodorante en aerosol",
       {"Desodorante en aerosol", "Desodorante en barra", "Desodorante roll-on", "Antitranspirante en aerosol",
        "Desodorante para pies", "Desodorante sin alcohol"},
       "x 150 ml", 1640},
      {"Crema de manos",
       {"Crema de manos", "Crema corporal", "Crema facial de día", "Crema facial de noche", "Crema para pies",
        "Crema humectante"},
       "x 100 g", 1240},
      {"Cepillo de dientes",
       {"Cepillo de dientes", "Cepillo de dientes suave", "Cepillo de dientes infantil", "Cepillo de dientes duro",
        "Hilo dental", "Enjuague bucal"},
       "x 1 u", 720},
      {"Algodón",
       {"Algodón", "Discos de algodón", "Hisopos", "Toallitas desmaquillantes", "Toallitas húmedas", "Apósitos"},
       "x 70 g", 510},
      {"Protector solar FPS 30",
       {"Protector solar FPS 30", "Protector solar FPS 50", "Protector solar FPS 15", "Protector solar infantil",
        "Bronceador", "Crema para después del sol"},
       "x 200 ml", 4200},
      {"Alcohol en gel",
       {"Alcohol en gel", "Alcohol etílico", "Alcohol en aerosol", "Agua oxigenada", "Jabón líquido de manos",
        "Repuesto de jabón líquido"},
       "x 250 ml", 880}}},
    {"Fiambrería", "FRE", "Fiambres y quesos", true,
     {{"Queso cremoso",
       {"Queso cremoso", "Queso por salut", "Queso barra", "Queso mozzarella", "Queso fontina", "Queso gouda"},
       "por kg", 4800},
      {"Jamón cocido",
       {"Jamón cocido", "Jamón crudo", "Jamón cocido natural", "Jamón serrano", "Lomo ahumado", "Pechuga de pavo"},
       "por kg", 7900},
      {"Salame tipo milán",
       {"Salame tipo milán", "Salame picado grueso", "Salamín", "Longaniza", "Sopressata", "Salame de campo"},
       "por kg", 9200},
      {"Queso de rallar",
       {"Queso de rallar", "Queso reggianito", "Queso sardo", "Queso parmesano", "Queso provolone",
        "Queso pecorino"},
       "por kg", 11500},
      {"Mortadela",
       {"Mortadela", "Mortadela con pistachos", "Mortadela bologna", "Queso de cerdo", "Fiambre de cerdo",
        "Salchicha viena"},
       "por kg", 3900},
      {"Queso pategrás",
       {"Queso pategrás", "Queso tybo", "Queso holanda", "Queso gruyere", "Queso emmental", "Queso en hebras"},
       "por kg", 8700},
      {"Paleta cocida",
       {"Paleta cocida", "Paleta ahumada", "Fiambre de paleta", "Matambre arrollado", "Lengua a la vinagreta",
        "Arrollado de pollo"},
       "por kg", 5200},
      {"Bondiola",
       {"Bondiola", "Bondiola curada", "Panceta ahumada", "Panceta salada", "Lomito ahumado", "Cantimpalo"},
       "por kg", 12800},
      {"Queso azul",
       {"Queso azul", "Queso brie", "Queso camembert", "Queso de cabra", "Queso ricota", "Queso crema"},
       "por kg", 10400},
      {"Salchichón primavera",
       {"Salchichón primavera", "Salchichón con aceitunas", "Salchichón ahumado", "Leberwurst", "Morcilla",
        "Chorizo seco"},
       "por kg", 4300}}},
};
// These counts drive the loops and are not taken from the arrays, so they must change together
// with kRubros. 5 x 10 x 6 gives the 300 articles of the sample.
constexpr int kRubrosCount = 5;
constexpr int kProductosPorRubro = 10;
// Must not pass kMarcasCount, or a brand would come up twice in one product line.
constexpr int kMarcasPorProducto = 6;

// A brand: its full name and the short mark that ends an article's abbreviation.
struct Marca {
    const char* descripcion;
    const char* sigla;
};
// The position gives the brand's code in V_TA_TIPOARTICULO and the four digits after 779 in the
// barcodes, so reordering changes both. The short marks are read as Latin-1 and the names as
// UTF-8, so accents belong in the names only.
const Marca kMarcas[] = {
    {"Don Anselmo", "DAN"}, {"La Pradera", "LPR"}, {"Sol de Mayo", "SDM"}, {"El Ombú", "OMB"},
    {"Cumbre Alta", "CUA"}, {"Río Claro", "RCL"}, {"Tres Lagunas", "TLA"}, {"Santa Inés", "SIN"},
};
constexpr int kMarcasCount = 8;

// One supplier for each entry of kRubros, matched by position: entry r has account 101 + r. A new
// classification needs a supplier here as well.
const char* const kProveedores[] = {
    "Distribuidora Mayorista del Sur S.R.L.", "Bebidas Andinas S.A.", "Química Hogar S.R.L.",
    "Cosmética del Plata S.A.", "Frigorífico La Estancia S.A.",
};

// Units, depots and other codes of the sample, in stored form.
const QString kUnidad = code(1, 4);
// settings() repeats this code and that of kCaja without padding, as UNIDADDEMEDIDA_KG and
// UNIDADDEMEDIDA_BL; the values must be changed together.
const QString kKilogramo = code(2, 4);
const QString kCaja = code(3, 4);
const QString kLista = code(1, 4);
const QString kUnidadNegocio = code(1, 4);
// The same motive as MotivoStockInventario and MotivoStockDefault in settings(), there written
// without blanks.
const QString kMotivoAjuste = code(1, 4);
// Marks the lines of the opening stock.
const QString kMotivoInicial = code(2, 4);

// Used as the articles' date of entry, the date of the opening stock and that of the first cost
// record. It must keep the form that Loader::at() parses and fall within a period loaded into
// MV_EJERCICIOS.
constexpr char kAlta[] = "2025-01-02 08:00:00";
// The date from which the present cost counts; it must be later than kAlta for the cost history to
// run in order.
constexpr char kCambioCosto[] = "2025-07-01 09:00:00";

// One article worked out in full, with its codes already in stored form. articulos() fills it;
// fill() turns it into rows, and the renaming of older samples compares against its old names.
struct Articulo {
    QString id;
    QString descripcion;
    QString abreviada;
    // What samples made by earlier versions hold: the product line's single
    // name, then that name with brand and presentation; and the abbreviation
    // both had.
    QString nombreAnterior;
    QString descripcionAnterior;
    QString abreviadaAnterior;
    QString presentacion;
    QString barra;
    // Also decides whether the article has a box at all: fill() derives the transport unit, the
    // purchase unit and the equivalence from it.
    QString dun;          // empty when the article has no box barcode
    QString alternativa;  // empty when it has no second barcode
    QString unidad;
    // Holds the brand's code, the same one fill() writes to V_TA_TIPOARTICULO.
    QString tipo;
    QString rubro;
    QString familia;
    QString proveedor;
    QString codigoProveedor;
    QString cuentaContable;
    QString ubicacion;
    // The cost up to kCambioCosto; it goes only into the cost history.
    double costoAnterior = 0;
    double costo = 0;
    double precio = 0;
    double oferta = 0;   // 0 when the article has no offer
    bool pesable = false;
    bool suspendido = false;
};

// Builds the articles from the tables above without touching a database. The result is the same on
// each call, which nombraVariedadesDelEjemplo() relies on to recognise articles written by an
// earlier run.
std::vector<Articulo> articulos() {
    Sequence seq(kSeed);
    std::vector<Articulo> out;
    int i = 0;
    for (int r = 0; r < kRubrosCount; ++r) {
        const Rubro& rubro = kRubros[r];
        for (int p = 0; p < kProductosPorRubro; ++p) {
            const Producto& prod = rubro.productos[p];
            // i is not reset between products or classifications: it runs from 0 to 299 and gives
            // the article number i + 1.
            for (int v = 0; v < kMarcasPorProducto; ++v, ++i) {
                // Starts each product one brand further on. For p = 5 the six brands are 5, 6, 7,
                // 0, 1 and 2, so none repeats within a line.
                const int marca = (p + v) % kMarcasCount;
                Articulo a;
                a.id = code(i + 1, 25);
                // Six articles of one line sit side by side in a sheet: each
                // variety has a description of its own, so a counter tells
                // them apart on the screen and on paper.
                const QString sigla = QString::fromLatin1(kMarcas[marca].sigla);
                a.descripcion = QString::fromUtf8(prod.variedades[v]);
                // The second article, "Arroz doble carolina", becomes "ARROZ DOBLE CARO LPR": 16
                // letters at most, a blank and the mark. Trimming before the mark avoids two
                // blanks when the cut falls on one.
                a.abreviada = a.descripcion.left(16).toUpper().trimmed() + QLatin1Char(' ') + sigla;
                a.presentacion = QString::fromUtf8(prod.presentacion);
                // This and the two other old texts must come out exactly as the older samples hold
                // them, or the renaming no longer finds its articles.
                a.nombreAnterior = QString::fromUtf8(prod.anterior);
                a.descripcionAnterior = a.nombreAnterior + QLatin1Char(' ')
                    + QString::fromUtf8(kMarcas[marca].descripcion) + QLatin1Char(' ') + a.presentacion;
                a.abreviadaAnterior = a.nombreAnterior.left(16).toUpper().trimmed() + QLatin1Char(' ') + sigla;
                // The brand's number and the article's, five digits with leading zeros, fill up
                // twelve digits: 779, 1001 and 00001 for the first article. The article number
                // alone keeps the codes apart.
                const QString data = QStringLiteral("779%1%2").arg(1001 + marca).arg(i + 1, 5, 10, QLatin1Char('0'));
                const QString ean = withCheckDigit(data);
                a.barra = code(ean, 25);
                a.pesable = rubro.pesable;
                a.unidad = a.pesable ? kKilogramo : kUnidad;
                // Each third article that is not sold by weight also comes in a box. The box code
                // puts a 1 in front of the same digits and needs a check digit of its own: for the
                // first article 17791001000013, where the unit's code ends in 6.
                if (!a.pesable && i % 3 == 0)
                    a.dun = code(withCheckDigit(QLatin1Char('1') + data), 25);
                // Gives a few articles a second barcode under another prefix. The first is article
                // 8, with i = 7: 780000000008 and check digit 5.
                if (!a.pesable && i % 25 == 7)
                    a.alternativa = code(withCheckDigit(QStringLiteral("780%1").arg(i + 1, 9, 10, QLatin1Char('0'))), 25);
                a.tipo = code(marca + 1, 4);
                a.rubro = code(r + 1, 4);
                a.familia = QString::fromLatin1(rubro.familia);
                a.proveedor = code(101 + r, 15);
                // Account and article number, so article 1 of supplier 101 is 101-0001.
                a.codigoProveedor = QStringLiteral("%1-%2").arg(101 + r).arg(i + 1, 4, 10, QLatin1Char('0'));
                a.cuentaContable = QStringLiteral("1.1.5.0%1").arg(r + 1);
                a.ubicacion = QStringLiteral("P%1-E%2").arg(r + 1).arg(p + 1, 2, 10, QLatin1Char('0'));
                // A factor from 0.95 to 1.05. It is drawn once for each article, whatever its
                // kind; a further draw in this loop would change the costs of the articles that
                // follow.
                const double jitter = 0.95 + seq.below(101) / 1000.0;
                // The variety moves the base cost from 85 % for the first to 110 % for the sixth.
                // With a base of 950, the fourth variety and a factor of 1, the cost is 950.
                a.costo = round2(prod.costo * (0.85 + 0.05 * v) * jitter);
                // The old cost is the one that a rise of 8 % brings to the present cost: 950 /
                // 1.08 gives 879.63.
                a.costoAnterior = round2(a.costo / 1.08);
                // A margin of 45 %, which fill() also writes as UTILIDAD, so the two must agree. A
                // cost of 950 gives 1377.50.
                a.precio = round2(a.costo * 1.45);
                // Each tenth article, starting with the first, is offered at 10 % off: 1377.50
                // becomes 1239.75.
                a.oferta = i % 10 == 0 ? round2(a.precio * 0.9) : 0.0;
                // Articles 50, 100 and so on up to 300 are suspended, so the sample also has some
                // of these.
                a.suspendido = i % 50 == 49;
                out.push_back(a);
            }
        }
    }
    return out;
}

// Inserts rows with bound parameters; the first failure is kept.
class Loader {
public:
    // Keeps a reference to the connection, which must outlive the loader.
    Loader(QSqlDatabase& db, Engine engine) : db_(db), engine_(engine) {}

    // Prepares the statement once and runs it for each row. A row's values must stand in the order
    // of columns and match them in number, because they are bound by position. It opens no
    // transaction: rows written before a failure stay until the caller rolls back.
    bool insert(const QString& table, const QStringList& columns, const QList<QVariantList>& rows) {
        // No rows counts as success, without a statement being sent.
        if (rows.isEmpty())
            return true;
        QStringList names, marks;
        for (const QString& c : columns) {
            // Table and column names cannot be bound, so they go into the text as the engine's DDL
            // writes them; the values go through the marks.
            names << ddl::name(c, engine_);
            marks << QStringLiteral("?");
        }
        QSqlQuery q(db_);
        const QString text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(ddl::name(table, engine_), names.join(QStringLiteral(", ")),
                                      marks.join(QStringLiteral(", ")));
        if (!q.prepare(text))
            return failed(table, q.lastError());
        for (const QVariantList& row : rows) {
            // Each position is bound again for each row. A shorter row would leave the value of
            // the row before in place.
            for (int i = 0; i < row.size(); ++i)
                q.bindValue(i, row[i]);
            if (!q.exec())
                return failed(table, q.lastError());
        }
        return true;
    }

    // A date and time as the engine stores it: ISO text on SQLite.
    QVariant at(const char* iso) const {
        const QString text = QString::fromLatin1(iso);
        if (engine_ == Engine::SQLite)
            return text;
        // The other engines get a real date and time. The text must match this pattern exactly;
        // otherwise the result is an invalid date.
        return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }

    // Says something only after insert() has returned false.
    const QString& error() const { return error_; }

private:
    // Puts the table's name before the driver's message, since fill() loads many tables and
    // reports them in one sentence. Returns false so that insert() can leave with it.
    bool failed(const QString& table, const QSqlError& e) {
        error_ = QStringLiteral("%1: %2").arg(table, e.text().trimmed());
        return false;
    }

    QSqlDatabase& db_;
    Engine engine_;
    QString error_;
};

// An invalid QVariant, which Qt binds as NULL.
QVariant null() { return QVariant(); }

// Hashes with libsodium's password function. The text it returns carries its own salt and cost
// settings, so nothing else has to be stored to check a password. The salt is random: these hashes
// differ from one sample to the next although the rest is the same. out is set only on success.
bool hashPassword(const QString& clear, QString& out) {
    // sodium_init() gives 1 when the library is already set up, so only a negative result is a
    // failure.
    if (sodium_init() < 0)
        return false;
    const QByteArray pw = clear.toUtf8();
    // The library ends the text with a zero byte within this size, and it is plain ASCII, so it
    // can be read as Latin-1 below.
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return false;
    out = QString::fromLatin1(hash);
    return true;
}

// The settings the start-up and the count sheets read, group "DATOS".
QList<QVariantList> settings() {
    // Keys may be written in any case here, since they are stored in upper case. Several values
    // repeat codes that fill() loads, such as the units, the motive and the depot, and have to
    // follow them.
    const QList<QPair<const char*, QString>> rows = {
        {"NOMBRE", QStringLiteral("Distribuidora El Ejemplo S.A.")},
        {"cuit", QStringLiteral("30-71234567-1")},
        {"CONDIVAEMPRESA", QStringLiteral("1")},
        {"INICIOACTIVIDADES", QStringLiteral("01/03/2010")},
        {"NROINGRESOSBRUTOS", QStringLiteral("901-123456-7")},
        {"CALLE", QStringLiteral("Av. de los Constituyentes")},
        {"NUMERO", QStringLiteral("1450")},
        {"PISO", QString()},
        {"Departamento", QString()},
        {"CFondo", QStringLiteral("16774118")},
        {"CLetra", QStringLiteral("0")},
        {"THEME", QStringLiteral("1")},
        {"CantidadDecimales", QStringLiteral("2")},
        {"LenDescripcion", QStringLiteral("100")},
        {"Top_Default", QStringLiteral("1000")},
        {"PIVA", QStringLiteral("21")},
        {"PERIODO", QStringLiteral("2025")},
        {"MostrarStockenConsultas", QStringLiteral("SI")},
        {"TituloClientes", QStringLiteral("Clientes")},
        {"TituloProveedores", QStringLiteral("Proveedores")},
        {"EXIGECLAVECONSULTALIKEARTICULOS", QStringLiteral("NO")},
        {"UsaConsultaLike", QStringLiteral("SI")},
        {"SS_CONFIDENCIALIDAD", QStringLiteral("NO")},
        {"SS_BloqueoActivo", QStringLiteral("NO")},
        {"UsaMultilesMonedas", QStringLiteral("NO")},
        {"UsaFacturaProforma", QStringLiteral("NO")},
        {"USACCOSTO", QStringLiteral("NO")},
        {"USA_STK_STOCK_UDKG", QStringLiteral("NO")},
        {"VALIDACODIGOBARRA", QStringLiteral("NO")},
        {"UNIDADDEMEDIDA_KG", QStringLiteral("2")},
        {"UNIDADDEMEDIDA_BL", QStringLiteral("3")},
        {"UNIDADDEMEDIDA_M3", QString()},
        {"RazonSocialPorUneg", QStringLiteral("NO")},
        {"ModuloOrdenDeTrabajo", QStringLiteral("NO")},
        {"MADERERA", QStringLiteral("NO")},
        {"UTILIZARFECHADIA", QStringLiteral("NO")},
        {"AsignacionAutomaticaDeLoteING", QStringLiteral("NO")},
        {"AsignacionAutomaticaDeLoteINGOP", QStringLiteral("NO")},
        {"AsientosXStock", QStringLiteral("NO")},
        {"ConfirmaUDEquiv", QStringLiteral("NO")},
        {"DescargaInsumosProduccion", QStringLiteral("NO")},
        {"MotivoStockDefault", QStringLiteral("1")},
        // The count sheet's closing: its adjustment's motive and the depot
        // the stock posting falls back on.
        {"MotivoStockInventario", QStringLiteral("1")},
        {"DepositoDefault", QStringLiteral("1")},
        {"ClasePrecioVenta", QStringLiteral("1")},
        {"ClasePrecioOferta", QStringLiteral("2")},
        {"NOM_PCLASE1", QStringLiteral("Precio de venta")},
        {"NOM_PCLASE2", QStringLiteral("Precio de oferta")},
        {"Brel_ListaPR", QStringLiteral("1")},
        {"GRP_Deshabilitado", QStringLiteral("1")},
    };
    QList<QVariantList> out;
    // The five values stand in the order of the columns that fill() names for TA_CONFIGURACION;
    // "cuit" is stored as CUIT.
    for (const auto& r : rows)
        out << QVariantList{QStringLiteral("DATOS"), QString::fromLatin1(r.first).toUpper(), r.second, QString(), 0};
    return out;
}

// Writes all rows of the sample and stops at the first failure. It neither begins nor ends a
// transaction: createSample() and prepareDatabase() open one around it and roll back what a failed
// load has written. Both call it only when there are no articles and no users.
bool fill(QSqlDatabase& db, Engine engine, QString* why) {
    Loader L(db, engine);
    // Words the loader's error for the user; it is of use only right after an insert() that
    // failed.
    auto failed = [&] {
        if (why)
            *why = QStringLiteral("No se pudo cargar la empresa de ejemplo (%1).").arg(L.error());
        return false;
    };

    if (!L.insert(QStringLiteral("TA_CONFIGURACION"), {"GRUPO", "CLAVE", "VALOR", "VALORAUX", "POLITICANEGOCIO"},
                  settings()))
        return failed();

    // Users, with their passwords as salted slow hashes.
    QString hashAdmin, hashEncargado;
    if (!hashPassword(QStringLiteral("admin"), hashAdmin) || !hashPassword(QStringLiteral("deposito"), hashEncargado)) {
        // Has a message of its own, because the loader has no error to show when hashing fails.
        if (why)
            *why = QStringLiteral("No se pudo cifrar la clave de los usuarios de ejemplo.");
        return false;
    }
    // These three go into TA_USUARIOS and again into TA_TAREAS, so the tasks below carry the same
    // user and system as the users.
    const QString sistema = QString::fromLatin1(sample::kSistema);
    const QString admin = QString::fromLatin1(sample::kAdministrador);
    const QString encargado = QString::fromLatin1(sample::kEncargado);
    if (!L.insert(QStringLiteral("TA_USUARIOS"),
                  {"NOMBRE", "SISTEMA", "PASSWORD", "ADMINISTRADOR", "GRUPO", "UNEGOCIO", "VERPROFORMA"},
                  {{admin, sistema, hashAdmin, 1, QStringLiteral("ADMINISTRADORES"), kUnidadNegocio, 0},
                   {encargado, sistema, hashEncargado, 0, QStringLiteral("DEPOSITO"), kUnidadNegocio, 0}}))
        return failed();
    if (!L.insert(QStringLiteral("TA_MENU"), {"MENU", "CLAVE", "PROCESO", "NOMBRE"},
                  {{QStringLiteral("PRINCIPAL"), QStringLiteral("STK010"), QStringLiteral("contarios"),
                    QStringLiteral("Planillas de Inventario")}}))
        return failed();
    // Both users get the task that the menu entry above has as its key.
    if (!L.insert(QStringLiteral("TA_TAREAS"), {"USUARIO", "SISTEMA", "TAREA"},
                  {{admin, sistema, QStringLiteral("STK010")}, {encargado, sistema, QStringLiteral("STK010")}}))
        return failed();

    // The business, its register, depots, units and classifications.
    if (!L.insert(QStringLiteral("V_TA_UNIDADNEGOCIO"), {"CODIGO", "DESCRIPCION", "RAZON_SOCIAL", "CUIT", "PDV", "ACTIVO"},
                  {{kUnidadNegocio, QStringLiteral("Casa central"), QStringLiteral("Distribuidora El Ejemplo S.A."),
                    QString(), QStringLiteral("0001"), 1}}))
        return failed();
    if (!L.insert(QStringLiteral("V_TA_CAJAS"), {"IDCAJAS", "DESCRIPCION"}, {{code(1, 4), QStringLiteral("CAJA 1")}}))
        return failed();
    // The opening stock below writes lines for depots 1 to sample::kDepositos, so each of those
    // numbers needs a row here.
    if (!L.insert(QStringLiteral("V_TA_DEPOSITO"), {"IDDEPOSITO", "DESCRIPCION", "DOMICILIO"},
                  {{code(1, 4), QStringLiteral("Depósito central"), QStringLiteral("Av. de los Constituyentes 1450")},
                   {code(2, 4), QStringLiteral("Depósito sucursal norte"), QStringLiteral("Ruta 9 km 12")}}))
        return failed();
    if (!L.insert(QStringLiteral("V_TA_UNIDAD"), {"IDUNIDAD", "DESCRIPCION"},
                  {{kUnidad, QStringLiteral("Unidad")}, {kKilogramo, QStringLiteral("Kilogramo")},
                   {kCaja, QStringLiteral("Caja")}}))
        return failed();
    // Rows are collected first and inserted together, so that each table needs only one prepared
    // statement.
    QList<QVariantList> rubros, familias, marcas, proveedores, adicionales;
    for (int r = 0; r < kRubrosCount; ++r) {
        rubros << QVariantList{code(r + 1, 4), QString::fromUtf8(kRubros[r].descripcion)};
        familias << QVariantList{QString::fromLatin1(kRubros[r].familia), QString::fromUtf8(kRubros[r].familiaDescripcion)};
        // A supplier shows as one ("PR") wherever an account's kind is asked.
        proveedores << QVariantList{code(101 + r, 15), QString::fromUtf8(kProveedores[r]),
                                    QString::fromUtf8(kProveedores[r]), QStringLiteral("P"), QStringLiteral("PR")};
        // Each supplier needs this second row under the same account code.
        adicionales << QVariantList{code(101 + r, 15), 0};
    }
    // The brands are loaded as article types, with the codes that Articulo::tipo holds.
    for (int m = 0; m < kMarcasCount; ++m)
        marcas << QVariantList{code(m + 1, 4), QString::fromUtf8(kMarcas[m].descripcion)};
    // The chain stops at the first table that fails, and the message names that table.
    if (!L.insert(QStringLiteral("V_TA_RUBROS"), {"IDRUBRO", "DESCRIPCION"}, rubros)
        || !L.insert(QStringLiteral("V_TA_FAMILIAS"), {"IDFAMILIA", "DESCRIPCION"}, familias)
        || !L.insert(QStringLiteral("V_TA_TIPOARTICULO"), {"IDTIPO", "DESCRIPCION"}, marcas)
        || !L.insert(QStringLiteral("MA_CUENTAS"), {"CODIGO", "RAZON_SOCIAL", "DESCRIPCION", "TIPO", "TIPOVISTA"},
                     proveedores)
        || !L.insert(QStringLiteral("MA_CUENTASADIC"), {"CODIGO", "PROVEEDORCOMPARTIDO"}, adicionales))
        return failed();

    // Stock motives, register types, accounting periods, number books.
    if (!L.insert(QStringLiteral("V_TA_MOTIVOSTOCK"), {"IDMOTIVOSTOCK", "DESCRIPCION", "CUENTACONTABLE"},
                  {{kMotivoAjuste, QStringLiteral("Ajuste por inventario físico"), QStringLiteral("5.1.1.01")},
                   {kMotivoInicial, QStringLiteral("Stock inicial"), QStringLiteral("3.1.1.01")}})
        || !L.insert(QStringLiteral("MA_SUBDIARIOS"), {"CODIGO", "DESCRIPCION"},
                     {{QStringLiteral("STK"), QStringLiteral("Movimientos de stock")}})
        || !L.insert(QStringLiteral("MA_SUBDIARIOSCOMPROBANTES"), {"SUBDIARIO", "TC"},
                     {{QStringLiteral("STK"), QStringLiteral("AJP")},
                      {QStringLiteral("STK"), QStringLiteral("AJN")},
                      {QStringLiteral("STK"), QStringLiteral("SI")}})
        || !L.insert(QStringLiteral("MV_EJERCICIOS"), {"PERIODO", "DESCRIPCION", "FECHADESDE", "FECHAHASTA"},
                     {{2025, QStringLiteral("Ejercicio 2025"), L.at("2025-01-01 00:00:00"), L.at("2025-12-31 23:59:59")},
                      {2026, QStringLiteral("Ejercicio 2026"), L.at("2026-01-01 00:00:00"), L.at("2026-12-31 23:59:59")}}))
        return failed();
    // Names the columns once for the five number books below; each row follows this order.
    const QStringList libro = {"CODIGO", "TALONARIO", "DESCRIPCION", "SISTEMA", "ES", "LETRAS", "A_SUC_DEFAULT",
                               "X_SUC_DEFAULT", "X_ULTIMO_NRO", "X_NRO_DESDE", "X_NRO_HASTA"};
    // SI has 3 in X_ULTIMO_NRO and the others 1. The opening stock below already uses SI numbers
    // from 1 on, one for each depot, so more depots need a higher value here.
    if (!L.insert(QStringLiteral("V_TA_CPTE"), libro,
                  {{QStringLiteral("AJP"), 1, QStringLiteral("Ajuste positivo de stock"), QStringLiteral("STOCK"),
                    null(), QStringLiteral("X"), 1, 1, 1, 1, 99999999},
                   {QStringLiteral("AJN"), 1, QStringLiteral("Ajuste negativo de stock"), QStringLiteral("STOCK"),
                    null(), QStringLiteral("X"), 1, 1, 1, 1, 99999999},
                   {QStringLiteral("SI"), 1, QStringLiteral("Stock inicial"), QStringLiteral("STOCK"),
                    QStringLiteral("E"), QStringLiteral("X"), 1, 1, 3, 1, 99999999},
                   {QStringLiteral("PE"), 1, QStringLiteral("Consumo de insumos de producción"), QStringLiteral("STOCK"),
                    null(), QStringLiteral("X"), 1, 1, 1, 1, 99999999},
                   {QStringLiteral("CMV"), 1, QStringLiteral("Costo de mercadería vendida"), QStringLiteral("Contable"),
                    null(), QStringLiteral("X"), 1, 1, 1, 1, 99999999}}))
        return failed();

    // Articles, their box equivalences, prices and cost history.
    const std::vector<Articulo> arts = articulos();
    // Four lists filled in one pass: the articles, their boxes, their prices and their cost
    // history.
    QList<QVariantList> filas, equivalencias, precios, historia;
    for (const Articulo& a : arts) {
        // The 29 values follow the column list of the insert into V_MA_ARTICULOS further down; a
        // new column must go in at the same place in both. Each optional barcode and its unit are
        // set together or are both NULL. An article with a box is bought by the box, others in
        // their own unit.
        filas << QVariantList{a.id, a.descripcion, a.abreviada, a.barra,
                              a.dun.isEmpty() ? null() : QVariant(a.dun), a.dun.isEmpty() ? null() : QVariant(kCaja),
                              a.alternativa.isEmpty() ? null() : QVariant(a.alternativa),
                              a.alternativa.isEmpty() ? null() : QVariant(kUnidad),
                              a.codigoProveedor, a.proveedor, a.unidad, a.dun.isEmpty() ? a.unidad : kCaja, a.tipo,
                              a.rubro, a.familia, a.presentacion, a.costo, a.precio, a.precio,
                              a.oferta, 21.0, 0, a.pesable ? 1 : 0, a.suspendido ? 1 : 0,
                              L.at(kCambioCosto), L.at(kAlta), a.cuentaContable, QStringLiteral("COMPRA"), a.ubicacion};
        // One box holds 12 units. Boxes exist only for articles that are not sold by weight, so
        // kUnidad is their base unit.
        if (!a.dun.isEmpty())
            equivalencias << QVariantList{a.id, kCaja, kUnidad, 12.0};
        // PRECIO1 holds the selling price and PRECIO2 the offer, as ClasePrecioVenta 1 and
        // ClasePrecioOferta 2 in settings() say. The offer's dates stay NULL when there is no
        // offer.
        precios << QVariantList{kLista, QStringLiteral("V"), a.id, a.descripcion, QStringLiteral("Lista general"), a.unidad,
                                1, a.costo, 45.0, a.costo, a.precio, a.oferta,
                                a.oferta > 0 ? L.at("2025-01-01 00:00:00") : null(),
                                a.oferta > 0 ? L.at("2099-12-31 23:59:59") : null()};
        // Two records for each article: the old cost with the price it gave at the same margin,
        // then the present pair. For a cost of 950 these are 879.63 with 1275.46 and 950 with
        // 1377.50.
        historia << QVariantList{L.at(kAlta), a.id, QStringLiteral("SISTEMA"), a.costoAnterior, round2(a.costoAnterior * 1.45)}
                 << QVariantList{L.at(kCambioCosto), a.id, QStringLiteral("SISTEMA"), a.costo, a.precio};
    }
    if (!L.insert(QStringLiteral("V_MA_ARTICULOS"),
                  {"IDARTICULO", "DESCRIPCION", "DESCRIPABREV", "CODIGOBARRA", "CODIGOBARRADUN", "UD_TTE",
                   "CODIGOBARRA1", "UMCB1", "CODIGOARTPROVEEDOR", "CUENTAPROVEEDOR", "IDUNIDAD", "UD_CPRA", "IDTIPO",
                   "IDRUBRO", "IDFAMILIA", "PRESENTACION", "COSTO", "PRECIO", "PRECIO1", "PRECIO2", "TASAIVA",
                   "EXENTO", "PESABLE", "SUSPENDIDO", "FHULTIMOCOSTO", "FHALTA", "CUENTACONTABLEC", "PROCEDENCIA",
                   "UBICACION"},
                  filas)
        || !L.insert(QStringLiteral("S_TA_EQUIV"), {"IDARTICULO", "IDUNIDAD", "IDUNIDAD_EQUIV", "COEFICIENTE"},
                     equivalencias)
        || !L.insert(QStringLiteral("V_MA_PRECIOSCAB"), {"IDLISTA", "TIPOLISTA", "NOMBRE", "GRUPO"},
                     {{kLista, QStringLiteral("V"), QStringLiteral("Lista general"), QStringLiteral("Ventas")}})
        || !L.insert(QStringLiteral("V_MA_PRECIOS"),
                     {"IDLISTA", "TIPOLISTA", "IDARTICULO", "DESCRIPCIONARTICULO", "NOMBRE", "IDUNIDAD", "CONIVA",
                      "COSTO", "UTILIDAD", "PRECIO", "PRECIO1", "PRECIO2", "FHOFERTADESDE", "FHOFERTAHASTA"},
                     precios)
        || !L.insert(QStringLiteral("V_MV_PRECIOSHIS"), {"FECHAHORA", "IDARTICULO", "USUARIO", "COSTO", "PRECIO"},
                     historia))
        return failed();

    // Opening stock of both depots: one "SI" document per depot.
    Sequence seq(kSeed + 1);
    // The lines of both depots are gathered here and inserted at the end.
    QList<QVariantList> stock;
    for (int d = 1; d <= sample::kDepositos; ++d) {
        // The document number is four digits, eight digits and a letter: 000100000001X for the
        // first depot.
        const QString comprobante = QStringLiteral("0001%1X").arg(d, 8, 10, QLatin1Char('0'));
        // The first depot holds about 90 % of the articles and the others about 60 %, so some
        // articles are missing from a depot.
        const int percent = d == 1 ? 90 : 60;
        // Numbers the lines within one document. It starts again for each depot and goes up only
        // for articles held, so there are no gaps.
        int secuencia = 0;
        for (const Articulo& a : arts) {
            // Both numbers are drawn before an article is skipped. Each article thus uses two
            // draws, and a change of percent does not alter the quantities of the articles that
            // stay.
            const bool holds = seq.below(100) < percent;
            // Goods by weight get 0.001 to 60.000 kg, the others 1 to 240 whole units.
            const double cantidad = a.pesable ? (1 + seq.below(60000)) / 1000.0 : 1 + seq.below(240);
            if (!holds)
                continue;
            // Stock is entered in the article's base unit, so both quantities are equal and the
            // equivalence is 1.
            stock << QVariantList{QStringLiteral("SI"), comprobante, 0, ++secuencia, L.at(kAlta), code(d, 4), a.id,
                                  a.descripcion, a.unidad, cantidad, cantidad, a.unidad, a.proveedor, kMotivoInicial,
                                  a.costo, kUnidadNegocio, kUnidadNegocio, 1.0, 1.0};
        }
    }
    if (!L.insert(QStringLiteral("V_MV_STOCK"),
                  {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "SECUENCIA", "FECHA", "IDDEPOSITO", "IDARTICULO",
                   "DESCRIPCION", "IDUNIDAD", "CANTIDAD", "CANTIDADUD", "IDUNIDADBASE", "CUENTAPROVEEDOR",
                   "IDMOTIVOSTOCK", "COSTO", "UNEGOCIO", "ARTMONEDA", "ARTCOTIZACION", "EQUIV_UDBASE"},
                  stock))
        return failed();
    return true;
}

// Gives -1 when the query fails, so that callers can tell an unreadable table from an empty one.
// The name goes into the statement as it stands, so pass only fixed, plain table names.
int count(QSqlDatabase& db, const QString& table) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace

// Creates the schema and loads the sample into a database without articles or users; one that has
// either is refused. create() runs before the transaction below is opened, so the rollback takes
// back the rows and not the tables.
bool createSample(QSqlDatabase& db, Engine engine, QString* why) {
    if (!create(db, engine, why))
        return false;
    const int articles = count(db, QStringLiteral("V_MA_ARTICULOS"));
    const int users = count(db, QStringLiteral("TA_USUARIOS"));
    // A negative count means the table could not be read; it must not pass for an empty one.
    if (articles < 0 || users < 0) {
        if (why)
            *why = QStringLiteral("No se pudo leer la base de datos: %1").arg(db.lastError().text());
        return false;
    }
    // One article or one user is enough to refuse, so sample rows never mix with a user's own.
    if (articles > 0 || users > 0) {
        if (why)
            *why = QStringLiteral("La base de datos ya tiene artículos o usuarios: la empresa de ejemplo sólo se carga en una base vacía.");
        return false;
    }
    if (!db.transaction()) {
        if (why)
            *why = QStringLiteral("No se pudo iniciar la transacción: %1").arg(db.lastError().text());
        return false;
    }
    if (!fill(db, engine, why) || !db.commit()) {
        // A failed fill() has already given its reason, so this one is for a failed commit. It
        // depends on *why being empty when the function is called; an older text in it would be
        // kept.
        if (why && why->isEmpty())
            *why = QStringLiteral("No se pudo confirmar la empresa de ejemplo: %1").arg(db.lastError().text());
        db.rollback();
        return false;
    }
    return true;
}

// Does the schema, the counting and the load in one transaction, so a failure at any step rolls
// back all of it. Unlike createSample(), it takes a database that already has data as a success
// and just does not load the sample.
bool prepareDatabase(QSqlDatabase& db, Engine engine, bool* sampleLoaded, QString* why) {
    // Set to false at once, so the caller finds a definite value on the early returns too.
    if (sampleLoaded)
        *sampleLoaded = false;
    if (!db.isOpen() || !db.transaction()) {
        if (why)
            *why = QStringLiteral("No se pudo iniciar la transacción: %1").arg(db.lastError().text());
        return false;
    }
    // Ends a failed attempt. It keeps a reason that an inner step has already written, fills in
    // its own otherwise, and rolls back.
    auto abort = [&](const QString& reason) {
        if (why && why->isEmpty())
            *why = reason;
        db.rollback();
        return false;
    };
    // Passes an empty reason, so *why stays as createInTransaction() left it.
    if (!detail::createInTransaction(db, engine, why))
        return abort(QString());
    const int articles = count(db, QStringLiteral("V_MA_ARTICULOS"));
    const int users = count(db, QStringLiteral("TA_USUARIOS"));
    if (articles < 0 || users < 0)
        return abort(QStringLiteral("No se pudo leer la base de datos: %1").arg(db.lastError().text()));
    // Both tables must be empty; a database with users and no articles yet is already in use.
    const bool empty = articles == 0 && users == 0;
    if (empty && !fill(db, engine, why))
        return abort(QStringLiteral("No se pudo cargar la empresa de ejemplo: %1").arg(db.lastError().text()));
    if (!db.commit())
        return abort(QStringLiteral("No se pudo confirmar la preparación de la base: %1").arg(db.lastError().text()));
    // Told only after the commit, so true means that the sample is really stored.
    if (sampleLoaded)
        *sampleLoaded = empty;
    return true;
}

namespace {

// Runs `work` on a connection of its own to the SQLite file, closed and
// removed afterwards. False with the reason when the file cannot be opened
// (*opened false) or the work fails.
bool withSqliteFile(const QString& file, const std::function<bool(QSqlDatabase&, QString*)>& work, QString* reason,
                    bool* opened) {
    // The random name keeps this connection apart from the others in the program; addDatabase()
    // with a name already in use would replace that connection.
    const QString connection = QStringLiteral("schema-file-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        // The handle lives in this inner block because Qt wants no QSqlDatabase or query left on a
        // connection when it is removed. For the same reason the work must not keep a query or a
        // copy of db.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        *opened = db.open();
        // When the file does not open the work is not run and ok stays false; *opened tells the
        // caller which of the two failed.
        if (!*opened)
            *reason = db.lastError().text();
        else
            ok = work(db, reason);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

} // namespace

namespace {

// Sample files made by earlier versions gave the six articles of a product
// line one name, at first bare and later followed by brand and presentation,
// which a line typed into a sheet then showed twice. Only articles that still
// hold the sample's own code, one of those names and the abbreviation are
// renamed, in one transaction; anything a user changed stays. The second
// article tells whether the file is such a sample (the first keeps its name),
// so a file without them costs one query.
bool nombraVariedadesDelEjemplo(QSqlDatabase& db, QString* why) {
    // Works the articles out again to have each one's old and new texts side by side.
    const std::vector<Articulo> arts = articulos();
    if (arts.size() < 2)
        return true;
    // In an older sample this article is called "Arroz largo fino" or "Arroz largo fino La Pradera
    // x 1 kg", and now "Arroz doble carolina".
    const Articulo& testigo = arts[1];
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS WHERE IDARTICULO = ? AND "
                             "(DESCRIPCION = ? OR DESCRIPCION = ?)"));
    q.addBindValue(testigo.id);
    q.addBindValue(testigo.nombreAnterior);
    q.addBindValue(testigo.descripcionAnterior);
    // Finding no such article is the normal case and counts as success. A query that fails ends
    // the same way, since the renaming is not needed to open the file. Once the article is
    // renamed, later calls stop here.
    if (!q.exec() || !q.next() || q.value(0).toInt() == 0)
        return true;
    if (!db.transaction()) {
        if (why)
            *why = db.lastError().text();
        return false;
    }
    QSqlQuery u(db);
    // The WHERE part repeats the old texts, so an article that the user has changed matches no
    // row; that is no error and the loop goes on.
    u.prepare(QStringLiteral("UPDATE V_MA_ARTICULOS SET DESCRIPCION = ?, DESCRIPABREV = ? WHERE IDARTICULO = ? "
                             "AND (DESCRIPCION = ? OR DESCRIPCION = ?) AND DESCRIPABREV = ?"));
    for (const Articulo& a : arts) {
        // The values are added in the order of the marks, new texts first. After exec() the adding
        // starts again at the first mark, so the one prepared statement serves all articles.
        u.addBindValue(a.descripcion);
        u.addBindValue(a.abreviada);
        u.addBindValue(a.id);
        u.addBindValue(a.nombreAnterior);
        u.addBindValue(a.descripcionAnterior);
        u.addBindValue(a.abreviadaAnterior);
        if (!u.exec()) {
            if (why)
                *why = u.lastError().text();
            // Takes back the articles already renamed, so the file never has only a part of them
            // changed and the next start can try again.
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        // The error is read before the rollback, which may put another in its place.
        if (why)
            *why = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

} // namespace

// Makes sure that the SQLite file exists and has the present schema. An existing file is brought
// up to date in place and never gets the sample loaded; a missing one is built with the sample
// under another name and then moved. On failure *why gets the reason, if the caller asked for one.
bool ensureSampleDatabase(const QString& sqliteFile, QString* why) {
    QString reason;
    bool opened = false;
    if (QFileInfo::exists(sqliteFile)) {
        // A file made by an earlier version: what its schema lacks (columns,
        // indexes, views) is added, the data stay as they are. Nothing is
        // written when nothing is missing.
        const auto upgrade = [](QSqlDatabase& db, QString* r) {
            // The schema comes first, so that the renaming works on tables that are up to date; it
            // is left out if create() fails.
            return create(db, Engine::SQLite, r) && nombraVariedadesDelEjemplo(db, r);
        };
        if (withSqliteFile(sqliteFile, upgrade, &reason, &opened))
            return true;
        if (why)
            *why = QStringLiteral("No se pudo actualizar la base de datos %1: %2").arg(sqliteFile, reason);
        return false;
    }
    const QFileInfo info(sqliteFile);
    // mkpath() also succeeds when the folder is already there.
    if (!QDir().mkpath(info.absolutePath())) {
        if (why)
            *why = QStringLiteral("No se pudo crear la carpeta %1.").arg(info.absolutePath());
        return false;
    }
    // Built beside the target under another name and renamed when complete,
    // so that an interrupted first run leaves no half-made database behind.
    const QString building = sqliteFile + QStringLiteral(".nuevo");
    // A leftover of an interrupted run must go first: createSample() would find its articles or
    // users and refuse to load. If there is none, the call does nothing.
    QFile::remove(building);
    // Made empty and private first: SQLite fills it, and gives its journals
    // the same mode, so no other local user can read the company's data.
    core::createPrivateFile(building);
    // Uses createSample() because the file must be new: one that already holds data is an error
    // here.
    const auto fill = [](QSqlDatabase& db, QString* r) { return createSample(db, Engine::SQLite, r); };
    bool ok = withSqliteFile(building, fill, &reason, &opened);
    // Adds the file's name when it could not be opened; otherwise the reason given by
    // createSample() stands.
    if (!opened)
        reason = QStringLiteral("No se pudo crear la base de datos %1: %2").arg(building, reason);
    // The connection is closed by now, which some systems require before a file can be renamed.
    // QFile::rename() does not overwrite, so a file that has appeared at the target meanwhile is
    // kept and the call fails.
    if (ok && !QFile::rename(building, sqliteFile)) {
        ok = false;
        reason = QStringLiteral("No se pudo dejar la base de datos en %1.").arg(sqliteFile);
    }
    if (ok)
        core::makeDatabasePrivate(sqliteFile);   // also when it could not be made private first
    if (!ok) {
        // Nothing of a failed build is left behind; the next start begins anew.
        QFile::remove(building);
        if (why)
            *why = reason;
    }
    return ok;
}

} // namespace schema
