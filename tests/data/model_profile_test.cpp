/*
 * Tests ModelProfile. ApplyModel(kind, deposits, version) sets the table limits, deposit mode, VAT
 * letters, template file and unique-name rule and updates the stored configuration. modelEntryOf
 * maps a configuration to an index into modelEntries, or to nothing for an unknown kind.
 * vatMessage and acceptsLetter follow the letter set, and configurationNotice chooses the notice
 * text for a kind and deposit choice.
 */
#include "data/ModelProfile.h"

#include <gtest/gtest.h>

using namespace zelny;

TEST(ModelProfile, EveryEntryOfTheConfigurationDerivesItsRow) {
    // One row per configuration; -1 in maxDeposits or storedEprom means the value from before
    // ApplyModel is expected to stay.
    struct Row {
        int kasa, version;
        bool deposits;
        int maxGroups, maxCodes, maxDeposits; // -1: unchanged
        bool groupsMode, depositTable;
        const char *letters, *templateFile;
        bool unique;
        int storedEprom; // -1: unchanged
    } rows[] = {
        {0, 0, false, 20, 1000, -1, false, false, "ABCDEFZ", "Z235A.ZTX", false, 0},
        {0, 0, true, 20, 1000, -1, true, false, "+-ABCDEFZ", "Z235AK.ZTX", false, 0},
        {0, 1, false, 20, 1000, -1, false, false, "ABCDEFZ", "Z235B.ZTX", false, 1},
        {0, 1, true, 20, 940, 30, false, true, "ABCDEFZ", "Z235BK.ZTX", false, 1},
        {2, 0, false, 20, 1000, -1, false, false, "ABCDEFG", "Z237.ZTX", true, 1},
        {2, 0, true, 20, 940, 30, false, true, "ABCDEFG", "Z237K.ZTX", true, 1},
        {1, 0, false, 30, 3500, -1, false, false, "ABCDEFZ", "Z275.ZTX", false, -1},
        {1, 1, true, 30, 3500, 50, false, true, "ABCDEFZ", "Z275K.ZTX", false, -1},
        {3, 0, false, 30, 3500, -1, false, false, "ABCDEFG", "Z277.ZTX", true, -1},
        {3, 1, true, 30, 3500, 50, false, true, "ABCDEFG", "Z277K.ZTX", true, -1},
    };
    for (const auto& r : rows) {
        for (int before : {0, 1}) {
            // Start from a profile whose MaxDeposits and Eprom235 differ, so
            // "unchanged" is seen.
            ModelProfile p(ModelConfig{3, before, true});
            p.ApplyModel(1, true, 0);
            p.MaxDeposits = 77;
            p.ApplyModel(r.kasa, r.deposits, r.version);
            SCOPED_TRACE(r.templateFile);
            EXPECT_EQ(p.MaxGroups, r.maxGroups);
            EXPECT_EQ(p.MaxCodes, r.maxCodes);
            EXPECT_EQ(p.MaxDeposits, r.maxDeposits < 0 ? 77 : r.maxDeposits);
            EXPECT_EQ(p.DepositGroupsMode, r.groupsMode);
            EXPECT_EQ(p.DepositTable, r.depositTable);
            EXPECT_EQ(p.letters(), r.letters);
            EXPECT_EQ(p.TemplateFile, r.templateFile);
            EXPECT_EQ(p.UniqueNames, r.unique);
            EXPECT_EQ(p.config().kasa, r.kasa);
            EXPECT_EQ(p.config().kaucje, r.deposits);
            // Kinds 1 and 3 keep the earlier eprom235; kind 0 stores the given version and kind 2
            // always stores 1.
            EXPECT_EQ(p.config().eprom235, r.storedEprom < 0 ? before : r.storedEprom);
        }
    }
}

TEST(ModelProfile, StartUpDefaultIsVersionAWithDepositGroups) {
    // With no configuration given, the profile starts as the 235 version A with deposit groups and
    // 30 deposits.
    const ModelProfile p;
    EXPECT_EQ(p.TemplateFile, "Z235AK.ZTX");
    EXPECT_TRUE(p.DepositGroupsMode);
    EXPECT_EQ(p.MaxDeposits, 30);
    EXPECT_EQ(modelEntries[*modelEntryOf(p.config())].caption, std::string("ER-A235P wersja A"));
}

TEST(ModelProfile, ChoosingThe237StoresVersionBForALater235) {
    ModelProfile p;
    // Choosing the 237 stores version 1, so a configuration later switched to the 235 maps to the
    // version B entry.
    p.ApplyModel(KindA237, false, 0);
    EXPECT_EQ(p.config().eprom235, 1);
    EXPECT_EQ(*modelEntryOf(p.config()), 2u);
    ModelConfig c = p.config();
    c.kasa = KindA235;
    EXPECT_EQ(modelEntries[*modelEntryOf(c)].caption, std::string("ER-A235P wersja B"));
}

TEST(ModelProfile, AnUnknownKindKeepsTheLimitsAndDropsTheLetterZ) {
    // The unknown kind 4 passed to the constructor leaves the start-up limits and template, clears
    // LetterZModel and maps to no entry.
    const ModelProfile fresh(ModelConfig{4, 0, false});
    EXPECT_EQ(fresh.MaxCodes, 1000); // the start-up values stay
    EXPECT_EQ(fresh.TemplateFile, "Z235AK.ZTX");
    EXPECT_FALSE(fresh.LetterZModel);
    EXPECT_FALSE(modelEntryOf(fresh.config()));

    ModelProfile p;
    p.ApplyModel(KindA275, true, 0);
    // Kind 7 keeps the limits, deposit table and template set by the 275 but uses the letters A to
    // G; the stored configuration takes kind 7 yet keeps kaucje true and eprom235 0, although
    // false and version 1 were passed.
    p.ApplyModel(7, false, 1);
    EXPECT_EQ(p.MaxGroups, 30);
    EXPECT_EQ(p.MaxCodes, 3500);
    EXPECT_EQ(p.MaxDeposits, 50);
    EXPECT_TRUE(p.DepositTable);
    EXPECT_FALSE(p.LetterZModel);
    EXPECT_FALSE(p.UniqueNames);
    EXPECT_EQ(p.letters(), "ABCDEFG");
    EXPECT_EQ(p.TemplateFile, "Z275K.ZTX");
    EXPECT_EQ(p.config().kasa, 7);
    EXPECT_EQ(p.config().eprom235, 0);
    EXPECT_TRUE(p.config().kaucje);
}

TEST(ModelProfile, VatMessagesFollowTheLetterSet) {
    ModelProfile p;
    // The start-up letter set also holds "+" and "-", so the message names them.
    EXPECT_EQ(
        p.vatMessage(),
        "\"%s\" nie jest prawidłową wartością pola VAT. Dozwolonymi wartościami są A do F, Z, + oraz -.");
    p.ApplyModel(KindA275, false, 0);
    EXPECT_EQ(p.vatMessage(),
              "\"%s\" nie jest prawidłową wartością pola VAT. Dozwolonymi wartościami są A do F oraz Z.");
    p.ApplyModel(KindA277, false, 0);
    EXPECT_EQ(p.vatMessage(),
              "\"%s\" nie jest prawidłową wartością pola VAT. Dozwolonymi wartościami są A do G.");
    // The 277 set runs from A to G, so G is accepted and Z is not.
    EXPECT_TRUE(p.acceptsLetter('G'));
    EXPECT_FALSE(p.acceptsLetter('Z'));
    EXPECT_FALSE(p.acceptsLetter('?'));
}

TEST(ModelProfile, ConfigurationNotice) {
    const std::string unique = "UWAGA !\r\nW tej kasie nazwy kodów i grup nie mogą się powtarzać.";
    // Kinds 2 and 4 give the unique-names notice with or without deposits, kinds 0 and 3 give
    // none, and a missing kind or deposit choice asks for a register version instead.
    EXPECT_EQ(configurationNotice(2, false), unique);
    EXPECT_EQ(configurationNotice(4, true), unique);
    EXPECT_EQ(configurationNotice(0, true), "");
    EXPECT_EQ(configurationNotice(3, false), "");
    EXPECT_EQ(configurationNotice(std::nullopt, true), "Wybierz wersję kasy");
    EXPECT_EQ(configurationNotice(1, std::nullopt), "Wybierz wersję kasy");
}
