/*
 * Checks ProductMasterClient against a local HTTP server that hands out prepared answers and
 * records the address of each request. A lookup fills the client's product fields and price list,
 * or returns false and leaves the reason in ErrMessage; downloads report through an error string
 * that the caller passes in. The later tests need no server: they cover the price row put in a
 * list view, URL escaping and the names given to downloaded files. Several messages are compared
 * as exact text, so rewording one in the client breaks a test here.
 */
#include "articles/productmaster.h"
#include "local_http.h"
#include "platform/controls/listview.h"
#include "platform/core/vberror.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

using articles::ProductMasterClient;
using testsupport::LocalHttpServer;
using testsupport::RecordedAnswer;

namespace {

// The ampersand and the space make the key change under URL encoding; sent raw, the ampersand
// would end the ApiKey value at s3cr.
const QString Key = QStringLiteral("s3cr&t key");

// The two prices cover a date with and without a time, and a quantity of 12.5 and a price with a
// fifth decimal that both lie halfway between two storable values.
const QByteArray ProductAnswer = R"({"data":{"description":"Yerba mate 1 kg","imageLinkToDownload":"http://x/img",
 "imageName":"7790001.png","descriptionBrand":"La Hoja","descriptionUnitOfMeasurement":null,
 "prices":[{"commerce":"Super Uno","priceDate":"2024-03-05T10:00:00","isAvailable":true,"availableQuantity":12.5,
            "currentPrice":1234.56785,"url":"http://uno/1"},
           {"commerce":"Don Pepe","priceDate":"2024-12-31","isAvailable":false,"availableQuantity":3,
            "currentPrice":99,"url":""}]}})";

// GoogleTest builds a new fixture for each test, so the answers, recorded targets and product
// fields of one test do not reach the next.
struct ClientFixture : ::testing::Test {
    LocalHttpServer server;
    ProductMasterClient client;
    void SetUp() override
    {
        client.URL_SERVICE = server.base();
        client.API_KEY = Key;
        client.timeoutSeconds = 10;
    }
};

} // namespace

TEST_F(ClientFixture, ReadsTheProductAndItsPrices)
{
    server.on(QStringLiteral("/ProductInfo/"), {200, ProductAnswer});
    ASSERT_TRUE(client.GetProductInfo(QStringLiteral("7790001"))) << client.ErrMessage.toStdString();
    // Comparing with a one-element list also proves that the lookup made a single request.
    EXPECT_EQ(server.targets, QStringList{QStringLiteral("/ProductInfo/7790001?ApiKey=s3cr%26t+key")});
    EXPECT_EQ(client.ErrMessage, QString());
    EXPECT_EQ(client.Description, QStringLiteral("Yerba mate 1 kg"));
    EXPECT_EQ(client.ImageName, QStringLiteral("7790001.png"));
    EXPECT_EQ(client.DescriptionBrand, QStringLiteral("La Hoja"));
    // A null unit reads as empty text, whereas a null description makes the lookup fail, as the
    // next test shows.
    EXPECT_EQ(client.DescriptionUnitOfMeasurement, QString());
    ASSERT_EQ(client.prices().size(), 2u);
    const auto& p = client.prices()[0];
    EXPECT_EQ(p.commerce, QStringLiteral("Super Uno"));
    // The time part T10:00:00 is dropped; the second price has a plain date and must be accepted
    // as well.
    EXPECT_EQ(p.priceDate, QDate(2024, 3, 5));
    EXPECT_TRUE(p.isAvailable);
    EXPECT_EQ(p.availableQuantity, 12);                 // half to even
    // raw() counts ten-thousandths, so 12345678 stands for 1234.5678.
    EXPECT_EQ(p.currentPrice.raw(), 12345678);          // 1234.56785 -> 1234.5678 (even)
    EXPECT_EQ(client.prices()[1].availableQuantity, 3);
    EXPECT_FALSE(client.prices()[1].isAvailable);

    // A product without prices keeps one empty entry.
    server.on(QStringLiteral("/ProductInfo/"), {200, R"({"data":{"description":"X","prices":[]}})"});
    ASSERT_TRUE(client.GetProductInfo(QStringLiteral("1")));
    ASSERT_EQ(client.prices().size(), 1u);
    // The entry is present but blank, so a size of 1 does not prove that a price was found.
    EXPECT_EQ(client.prices()[0].commerce, QString());
}

TEST_F(ClientFixture, FailuresSayWhyAndNeverShowTheKey)
{
    struct Case { int status; QByteArray body; QString expected; };
    const QByteArray notData = "Servicio en mantenimiento";
    // The status decides first: the 500 answer fails although its body is valid JSON with a data
    // member. With status 200, a known error message is replaced by the Spanish text, another one
    // passes unchanged, and a blank one gives way to the whole body. Text without JSON is also
    // shown whole, but text in front of a JSON object is a parse error. The last three cases reach
    // the fields: a null description or price, and a date that is not in year-month-day order.
    const Case cases[] = {
        {404, "{}", QStringLiteral("HTTP Status = 404")},
        {500, R"({"data":{}})", QStringLiteral("HTTP Status = 500")},
        {200, R"({"error":{"message":"barcode not found"}})",
         QStringLiteral("No se ha encontrado el CODIGO de BARRAS en nuestro web service")},
        {200, R"({"error":{"message":"Cuota agotada"}})", QStringLiteral("Cuota agotada")},
        {200, R"({"error":{"message":"  "}})", QStringLiteral(R"({"error":{"message":"  "}})")},
        {200, notData, QString::fromLatin1(notData)},
        {200, R"(x {"data":{}})", QStringLiteral("Error parsing JSON")},
        {200, R"({"data":{"description":null,"prices":[]}})", QStringLiteral("Invalid use of Null")},
        {200, R"({"data":{"description":"a","prices":[{"commerce":"c","priceDate":"05/03/2024","isAvailable":true,
           "availableQuantity":1,"currentPrice":1,"url":"u"}]}})", QStringLiteral("Type mismatch")},
        {200, R"({"data":{"description":"a","prices":[{"commerce":"c","priceDate":"2024-03-05","isAvailable":true,
           "availableQuantity":1,"currentPrice":null,"url":"u"}]}})", QStringLiteral("Invalid use of Null")},
    };
    for (const auto& c : cases) {
        // Registering the same path again replaces the previous answer, so each case sees its own.
        server.on(QStringLiteral("/ProductInfo/"), {c.status, c.body});
        EXPECT_FALSE(client.GetProductInfo(QStringLiteral("1"))) << c.body.toStdString();
        EXPECT_EQ(client.ErrMessage, c.expected) << c.body.toStdString();
    }

    // Nothing listens there: the transport's message, without the key.
    client.URL_SERVICE = QStringLiteral("http://127.0.0.1:1");
    EXPECT_FALSE(client.GetProductInfo(QStringLiteral("1")));
    EXPECT_FALSE(client.ErrMessage.isEmpty());
    // The fragment s3cr comes before the first escaped character, so it would reveal the key in
    // both its plain and its encoded form.
    EXPECT_FALSE(client.ErrMessage.contains(QStringLiteral("s3cr")));

    // Two foreign schemes, an address without a scheme and an empty one must all be refused with
    // the same explanation.
    for (const char* address : {"file:///etc", "ftp://127.0.0.1/x", "127.0.0.1:80", ""}) {
        client.URL_SERVICE = QString::fromLatin1(address);
        EXPECT_FALSE(client.GetProductInfo(QStringLiteral("1")));
        EXPECT_TRUE(client.ErrMessage.contains(QStringLiteral("solo se admiten direcciones http o https"))) << address;
    }
}

// After the 503 the fields and both prices of the earlier answer stay in place, so the return
// value and ErrMessage are what tell a caller that the data is old.
TEST_F(ClientFixture, FailedLookupKeepsThePreviousPriceList)
{
    server.on(QStringLiteral("/ProductInfo/"), {200, ProductAnswer});
    ASSERT_TRUE(client.GetProductInfo(QStringLiteral("1")));
    server.on(QStringLiteral("/ProductInfo/"), {503, "busy"});
    EXPECT_FALSE(client.GetProductInfo(QStringLiteral("1")));
    EXPECT_EQ(client.prices().size(), 2u);
    EXPECT_EQ(client.Description, QStringLiteral("Yerba mate 1 kg"));
}

TEST_F(ClientFixture, DownloadsWriteTheBytesAndReplaceNoStaleFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.jpg"));
    const QByteArray bytes("\xFF\xD8\xFF\x00binary\r\n\x1A", 13);
    // The body holds a CR LF pair and 0x1A, which a write in text mode could alter.
    server.on(QStringLiteral("/ProductImage/"), {200, bytes, "image/jpeg"});
    // Starting from a non-empty text proves that a successful download clears the error.
    QString err = QStringLiteral("old");
    ASSERT_TRUE(client.DownloadProductImage(QStringLiteral("779 1"), file, err, QStringLiteral("JPG")));
    EXPECT_EQ(err, QString());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    f.close();
    // The bar code is a path segment, so its space becomes %20, while the key in the query gets a
    // plus sign.
    EXPECT_EQ(server.targets.last(), QStringLiteral("/ProductImage/779%201?ApiKey=s3cr%26t+key&format=JPG"));

    // A failed download leaves no earlier file behind under the same name.
    server.on(QStringLiteral("/ProductImage/"), {404, "", "text/plain"});
    EXPECT_FALSE(client.DownloadProductImage(QStringLiteral("1"), file, err));
    EXPECT_EQ(err, QStringLiteral("HTTP Status: 404"));
    EXPECT_FALSE(QFile::exists(file));
    // Without a format argument the format parameter is left out altogether, not sent empty.
    EXPECT_EQ(server.targets.last(), QStringLiteral("/ProductImage/1?ApiKey=s3cr%26t+key"));

    server.on(QStringLiteral("/CommerceFavIcon/"), {200, "ICO", "image/x-icon"});
    const QString icon = dir.filePath(QStringLiteral("i.ico"));
    // This path uses the plus form: spaces turn into plus signs, so a real plus must become %2B to
    // stay distinct. The slash becomes %2F, which keeps the name in one path segment.
    ASSERT_TRUE(client.DownloadCommerceFavIcon(QStringLiteral("Don Pepe & Hijos/1+?"), icon, err, QStringLiteral("ICO")));
    EXPECT_EQ(server.targets.last(),
              QStringLiteral("/CommerceFavIcon/Don+Pepe+%26+Hijos%2F1%2B%3F?ApiKey=s3cr%26t+key&format=ICO"));

    // A target that cannot be written is a failure, not a success.
    EXPECT_FALSE(client.DownloadCommerceFavIcon(QStringLiteral("x"), dir.filePath(QStringLiteral("no/such/i.ico")), err));
    EXPECT_TRUE(err.startsWith(QStringLiteral("No se pudo grabar el archivo "))) << err.toStdString();
}

TEST(PriceList, RowShowsThePriceAsTheWindowListsIt)
{
    // The row's text follows the default locale: Argentina gives the decimal comma and the
    // day-first date.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    ctl::ListView list;
    // The first column is the row's Text; the other five are SubItems 1 to 5, so the column order
    // fixes the indexes used below.
    for (const char* c : {"Comencio", "Fecha", "Precio", "Cantidad Disponible", "Disponible", " URL"})
        list.ColumnHeaders().Add(0, {}, QString::fromLatin1(c));
    articles::PrecioReferencia p{QDate(2024, 3, 5), QStringLiteral("Super Uno"), vb::Currency::fromRaw(12345678), true,
                                 12, QStringLiteral("http://uno/1")};
    ProductMasterClient::AddGetPriceListItem(list, p);
    // Minus five ten-thousandths rounds to zero at two decimals, and the row must then show no
    // minus sign.
    p.currentPrice = vb::Currency::fromRaw(-5);
    p.isAvailable = false;
    ProductMasterClient::AddGetPriceListItem(list, p);
    // Reset before the first ASSERT, because a failing ASSERT leaves the test at once and would
    // leave the Argentine locale set for later tests.
    QLocale::setDefault(QLocale::c());
    ASSERT_EQ(list.ListItems().Count(), 2);
    // Items count from 1, so this is the first row added.
    const auto& row = list.ListItems().Item(1);
    EXPECT_EQ(row.Text(), QStringLiteral("Super Uno"));
    EXPECT_EQ(row.SubItems(1), QStringLiteral("05/03/24"));
    // 1234.5678 is rounded to two decimals and shown without a thousands separator.
    EXPECT_EQ(row.SubItems(2), QStringLiteral("$ 1234,57"));
    EXPECT_EQ(row.SubItems(3), QStringLiteral("12"));
    EXPECT_EQ(row.SubItems(4), QStringLiteral("SI"));
    EXPECT_EQ(row.SubItems(5), QStringLiteral("http://uno/1"));
    EXPECT_EQ(list.ListItems().Item(2).SubItems(2), QStringLiteral("$ 0,00"));
    EXPECT_EQ(list.ListItems().Item(2).SubItems(4), QStringLiteral("NO"));
}

TEST(UrlEncoding, EscapesEverythingThatCouldChangeTheAddress)
{
    // The plus flag chooses between a plus sign and %20 for a space; decoding must use the same
    // flag to get the text back.
    struct Case { QString text; bool plus; QString expected; };
    // Accented letters are escaped as one byte each, ñ as %F1, not as the two bytes of UTF-8.
    const Case cases[] = {
        {QStringLiteral("a b+c"), true, QStringLiteral("a+b%2Bc")},
        {QStringLiteral("a b"), false, QStringLiteral("a%20b")},
        {QStringLiteral("../x?y=1&z#"), false, QStringLiteral("..%2Fx%3Fy%3D1%26z%23")},
        {QString::fromUtf8("Peñón 100%"), true, QStringLiteral("Pe%F1%F3n+100%25")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(articles::URLEncode(c.text, c.plus), c.expected);
        EXPECT_EQ(articles::URLDecode(c.expected, c.plus), c.text);
    }
    // An escape cut short at the end of the text is kept as it stands.
    EXPECT_EQ(articles::URLDecode(QStringLiteral("100%2"), false), QStringLiteral("100%2"));
    try {
        articles::URLEncode(QString(2049, QLatin1Char('a')), false);
        ADD_FAILURE() << "no error";
    } catch (const core::VbError& e) {
        EXPECT_EQ(e.number(), core::hresult(0x8004D700));
        EXPECT_EQ(e.description(), QStringLiteral("URL parameter too long"));
    }
}

TEST(DownloadedNames, StayInsideTheirFolder)
{
    struct Case { const char* name; const char* expected; };
    // Separators and characters such as the colon or asterisk turn into one underscore each, and a
    // leading dot is replaced too: ../../etc/passwd becomes _._.._etc_passwd. An empty name and a
    // bare .. both end up as a single underscore, so there is a usable name in either case.
    const Case cases[] = {
        {"foto.jpg", "foto.jpg"}, {"../../etc/passwd", "_._.._etc_passwd"}, {"C:\\win\\x.ico", "C__win_x.ico"},
        {"..", "_"}, {"", "_"}, {"a:b*c?.png", "a_b_c_.png"}, {"Don Pepe fav-icon.ico", "Don Pepe fav-icon.ico"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(articles::safeFileName(QString::fromLatin1(c.name)), QString::fromLatin1(c.expected)) << c.name;
    // fileInFolder cleans the name before joining it, so the .. cannot climb out of /tmp/cache.
    EXPECT_EQ(articles::fileInFolder(QStringLiteral("/tmp/cache"), QStringLiteral("../x.jpg")),
              QStringLiteral("/tmp/cache/_._x.jpg"));
}
