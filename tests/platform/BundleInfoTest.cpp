/*
 * Checks where bundleInfoValue takes a value from: an environment variable named like the key
 * comes first, then, for a few known keys, a default fixed at build time. The environment is
 * shared by the whole process, so the tests change it through ScopedVariable, which puts the
 * earlier state back when its scope ends.
 */
#include "Vantrello/platform/BundleInfo.h"

#include "Vantrello/platform/BuildConfig.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedVariable
{
public:
    // The earlier value is saved before the new one is applied. Asking whether the variable is set
    // keeps an empty value apart from none, which qgetenv alone would not. The name is kept as a
    // pointer, so it must outlive this object.
    ScopedVariable(const char *name, std::optional<QByteArray> value)
        : m_name(name)
        , m_saved(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        apply(value);
    }
    ~ScopedVariable() { apply(m_saved); }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    void apply(const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }

    const char *m_name;
    std::optional<QByteArray> m_saved;
};

// An empty build value stands for no default, so the lookup is then expected to give nullopt
// rather than an empty string.
std::optional<QString> buildDefault(const char *value)
{
    return *value ? std::optional(QString::fromUtf8(value)) : std::nullopt;
}

struct KnownKey
{
    const char *key;
    const char *buildValue;
};

const KnownKey kKnownKeys[] = {
    {"VantrelloAppGroup", VANTRELLO_DEFAULT_APP_GROUP},
    {"VantrelloUpdateURL", VANTRELLO_DEFAULT_UPDATE_URL},
    {"CFBundleShortVersionString", VANTRELLO_VERSION},
    {"CFBundleVersion", VANTRELLO_BUILD_NUMBER},
};

TEST(BundleInfo, KnownKeysFallBackToTheBuildDefaults)
{
    for (const KnownKey &known : kKnownKeys) {
        // Without this, a variable set where the tests run would hide the build default.
        ScopedVariable unset(known.key, std::nullopt);
        EXPECT_EQ(bundleInfoValue(QString::fromLatin1(known.key)), buildDefault(known.buildValue)) << known.key;
    }
    // The version always has a default.
    ScopedVariable unset("CFBundleShortVersionString", std::nullopt);
    // The loop would also pass with an empty version, as both sides would then be nullopt; this
    // rules that out.
    EXPECT_TRUE(bundleInfoValue(QStringLiteral("CFBundleShortVersionString")).has_value());
}

TEST(BundleInfo, EnvironmentValueIsTakenAsItStands)
{
    // The first value is empty but set: it must come back as an empty string and not give way to
    // the build default. The last one checks decoding as UTF-8.
    const QByteArray values[] = {QByteArray(), QByteArray("  spaced  "), QByteArray("not a url"),
                                 QByteArray("https://example.com/feed.xml"), QByteArray("grüße")};
    for (const KnownKey &known : kKnownKeys) {
        for (const QByteArray &value : values) {
            ScopedVariable set(known.key, value);
            EXPECT_EQ(bundleInfoValue(QString::fromLatin1(known.key)), std::optional(QString::fromUtf8(value)))
                << known.key << " = " << value.constData();
        }
    }
}

TEST(BundleInfo, OtherKeysComeOnlyFromTheEnvironment)
{
    {
        // The inner block restores the variable before the one below saves and sets it.
        ScopedVariable unset("VantrelloModelURL", std::nullopt);
        EXPECT_EQ(bundleInfoValue(QStringLiteral("VantrelloModelURL")), std::nullopt);
    }
    ScopedVariable set("VantrelloModelURL", QByteArray("http://127.0.0.1:8080"));
    EXPECT_EQ(bundleInfoValue(QStringLiteral("VantrelloModelURL")), QStringLiteral("http://127.0.0.1:8080"));
    // Keys match exactly, case included.
    EXPECT_EQ(bundleInfoValue(QStringLiteral("vantrelloModelURL")), std::nullopt);
}

TEST(BundleInfo, NamesNoVariableCanHaveAreMissing)
{
    // getenv("VantrelloTestKey=") would find the value "x" of this variable.
    ScopedVariable set("VantrelloTestKey", QByteArray("=x"));
    // The environment holds the entry "VantrelloTestKey==x". A search for the name with its "="
    // matches up to the second "=" and leaves "x".
    EXPECT_EQ(bundleInfoValue(QStringLiteral("VantrelloTestKey=")), std::nullopt);
    EXPECT_EQ(bundleInfoValue(QString()), std::nullopt);
    // A known key with "=" added is another name, so it does not get that key's default either.
    EXPECT_EQ(bundleInfoValue(QStringLiteral("VantrelloAppGroup=")), std::nullopt);
}

} // namespace
