#include "platform/endpoints.h"
#include "platform/settingsstore.h"
#include "support/testsupport.h"

#include <QUrlQuery>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

QString encoded(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

// A store of its own, so the user's real settings never leak into a test.
class EndpointsTest : public ::testing::Test
{
protected:
    QString ini() const { return dir.file("settings.ini"); }
    void configure(const QString &key, const QString &value)
    {
        SettingsStore writer(ini());
        writer.save("Endpoints", key, value);
        writer.sync();
    }

    TestSupport::TempFolder dir;
};

const QString ebayItem = QStringLiteral("https://www.ebay.com/ws/eBayISAPI.dll?ViewItem&item=");
const QString uspsPage = QStringLiteral(
    "https://tools.usps.com/shipping/trackandconfirm.htm?from=home&page=0035trackandconfirm");
const QString upsPage = QStringLiteral("https://www.ups.com/WebTracking/track?loc=en_US");

} // namespace

TEST_F(EndpointsTest, ConfiguredHostsReplaceTheDefaultsWithOnlyTheirSchemeHostAndPort)
{
    configure("AuctionSite", "https://www.ebay.co.uk");
    configure("USPS", "  http://127.0.0.1:8080  ");
    configure("UPS", "HTTPS://WWW.UPS.EXAMPLE");
    const SettingsStore settings(ini());

    EXPECT_EQ(encoded(Endpoints::homePage(settings)), QStringLiteral("https://www.ebay.co.uk/"));
    EXPECT_EQ(encoded(Endpoints::itemPage(settings, "42")),
              QStringLiteral("https://www.ebay.co.uk/ws/eBayISAPI.dll?ViewItem&item=42"));
    EXPECT_EQ(encoded(Endpoints::uspsTracking(settings)),
              QStringLiteral("http://127.0.0.1:8080/shipping/"
                             "trackandconfirm.htm?from=home&page=0035trackandconfirm"));
    EXPECT_EQ(encoded(Endpoints::upsTracking(settings)),
              QStringLiteral("https://www.ups.example/WebTracking/track?loc=en_US"));

    // A pasted page address must not end up in front of the fixed path, nor carry a login.
    configure("AuctionSite", "https://seller:secret@www.ebay.de:8443/de/home?lang=de#top");
    configure("UPS", QString::fromUtf8("https://www.ubersand\u00e4.example/"));
    const SettingsStore pasted(ini());

    EXPECT_EQ(encoded(Endpoints::homePage(pasted)), QStringLiteral("https://www.ebay.de:8443/"));
    EXPECT_EQ(encoded(Endpoints::itemPage(pasted, "7")),
              QStringLiteral("https://www.ebay.de:8443/ws/eBayISAPI.dll?ViewItem&item=7"));

    // An international host name reaches the browser in its ASCII form, naming the same host.
    const QUrl ups = Endpoints::upsTracking(pasted);
    const QString ace = ups.host(QUrl::FullyEncoded);
    EXPECT_TRUE(ace.startsWith("www.xn--"));
    EXPECT_EQ(QUrl::fromAce(ace.toLatin1(), QUrl::IgnoreIDNWhitelist),
              QString::fromUtf8("www.ubersand\u00e4.example"));
    EXPECT_TRUE(encoded(ups).endsWith(".example/WebTracking/track?loc=en_US"));
}

TEST_F(EndpointsTest, NothingConfiguredOrAValueThatIsNotAWebAddressGivesTheWellKnownSites)
{
    const auto expectDefaults = [this] {
        const SettingsStore settings(ini());
        EXPECT_EQ(encoded(Endpoints::homePage(settings)), QStringLiteral("https://www.ebay.com/"));
        EXPECT_EQ(encoded(Endpoints::itemPage(settings, "110012345678")),
                  ebayItem + "110012345678");
        EXPECT_EQ(encoded(Endpoints::uspsTracking(settings)), uspsPage);
        EXPECT_EQ(encoded(Endpoints::upsTracking(settings)), upsPage);
    };
    expectDefaults();
    const QStringList bad{"",
                          "   ",
                          "www.ebay.co.uk",
                          "ebay",
                          "ftp://ftp.example.com",
                          "file:///etc/passwd",
                          "javascript:alert(1)",
                          "mailto:seller@example.com",
                          "https://",
                          "https:///no-host",
                          "http://exa mple.com"};
    for (const QString &value : bad) {
        SCOPED_TRACE(value.toStdString());
        configure("AuctionSite", value);
        configure("USPS", value);
        configure("UPS", value);
        expectDefaults();
    }
}

TEST_F(EndpointsTest, RecordTextStaysInsideTheItemParameter)
{
    // Auction number as typed into the record, and how it must appear after "item=".
    const std::vector<std::pair<QString, QString>> cases{
        {"  110012345678  ", "110012345678"},
        {"1100 1234 5678", "1100%201234%205678"},
        {"123&item=999&admin=1", "123%26item%3D999%26admin%3D1"},
        {"123#reviews", "123%23reviews"},
        {"50%off", "50%25off"},
        {"%41%42", "%2541%2542"},
        {"1+2", "1%2B2"},
        {"123?next=evil", "123%3Fnext%3Devil"},
        {"../../../etc/passwd", "..%2F..%2F..%2Fetc%2Fpasswd"},
        {"\"quoted\" 'item'", "%22quoted%22%20%27item%27"},
        {QString::fromUtf8("Zo\u00eb \u00e9t\u00e9 \u20ac5"),
         "Zo%C3%AB%20%C3%A9t%C3%A9%20%E2%82%AC5"},
        {"javascript:alert(document.cookie)", "javascript%3Aalert%28document.cookie%29"},
        {"https://evil.example/x", "https%3A%2F%2Fevil.example%2Fx"},
        {"   ", ""},
    };
    const SettingsStore settings(ini());
    for (const auto &[typed, expectedParameter] : cases) {
        SCOPED_TRACE(typed.toStdString());
        const QUrl url = Endpoints::itemPage(settings, typed);

        // The whole address is pinned, so nothing typed reaches another parameter, the path
        // or a fragment; decoded, the parameter is the text as typed.
        EXPECT_EQ(encoded(url), ebayItem + expectedParameter);
        EXPECT_EQ(QUrlQuery(url).queryItemValue("item", QUrl::FullyDecoded), typed.trimmed());
    }
}
