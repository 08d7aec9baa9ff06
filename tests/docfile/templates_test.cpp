// The template documents shipped beside the program: each model's groups,
// nothing else. ZELNY_WRITE_TEMPLATES=1 rewrites them from this rule.
#include "support/DocFixture.h"
#include "common/Errors.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace zelny;
using namespace zelny::test;

namespace {

struct Template {
    const char* file;
    ModelConfig model;
};

const Template templates[] = {
    {"Z235A.ZTX", {KindA235, 0, false}}, {"Z235AK.ZTX", {KindA235, 0, true}},
    {"Z235B.ZTX", {KindA235, 1, false}}, {"Z235BK.ZTX", {KindA235, 1, true}},
    {"Z237.ZTX", {KindA237, 1, false}},  {"Z237K.ZTX", {KindA237, 1, true}},
    {"Z275.ZTX", {KindA275, 0, false}},  {"Z275K.ZTX", {KindA275, 0, true}},
    {"Z277.ZTX", {KindA277, 0, false}},  {"Z277K.ZTX", {KindA277, 0, true}},
};

// Groups 1 to MaxGroups, "GRUPA n", VAT "A", price 0, "Normalna", limit 8;
// on the deposit-group model groups 9 and 10 take deposits in and out.
std::string expectedContent(const Template& t) {
    DocFixture f(t.model);
    for (int n = 1; n <= f.profile.MaxGroups; ++n) {
        const char* vat = "A";
        if (f.profile.DepositGroupsMode && n == 9) vat = "+";
        if (f.profile.DepositGroupsMode && n == 10) vat = "-";
        f.group(n, ("GRUPA " + std::to_string(n)).c_str(), vat, "0", "0", 8);
    }
    // Only the groups section is saved, so codes and deposits never appear in a template.
    return f.doc.saveContent(SectionGroups);
}

} // namespace

TEST(Templates, EachHoldsItsModelsGroupsAndPassesItsChecks) {
    // Templates are read from the templates folder under ZELNY_SOURCE; with ZELNY_WRITE_TEMPLATES
    // set to any value, each file is first rewritten from expectedContent, so the comparison then
    // checks the rewritten file.
    const std::filesystem::path folder = std::filesystem::path(std::getenv("ZELNY_SOURCE")) / "templates";
    const bool rewrite = std::getenv("ZELNY_WRITE_TEMPLATES") != nullptr;
    for (const Template& t : templates) {
        SCOPED_TRACE(t.file);
        const std::string want = expectedContent(t);
        if (rewrite) writeBytes(folder / t.file, want);
        ASSERT_EQ(readBytes(folder / t.file), want);

        DocFixture f(t.model, '.'); // read under another decimal separator
        // Each model's profile names its own template file.
        EXPECT_EQ(f.profile.TemplateFile, t.file);
        const std::string path = (folder / t.file).string();
        EXPECT_EQ(f.doc.ScanSections(path), SectionGroups);
        f.doc.LoadDocument(path, 7, true);
        EXPECT_EQ(f.dm.MDGrupy.recordCount(), f.profile.MaxGroups);
        // Every loaded group must pass CheckGroupRecord, and names must have no duplicates across
        // groups and codes.
        f.dm.CheckAll(f.dm.MDGrupy, nullptr, [&](bool raise) { return f.dm.CheckGroupRecord(raise); });
        EXPECT_EQ(f.dm.ScanDuplicateNames(ScopeGroups | ScopeCodes), 0);
        EXPECT_TRUE(f.dm.MDKody.isEmpty());
        EXPECT_TRUE(f.dm.MDKaucje.isEmpty());
    }
}

TEST(Templates, AreInstalledBesideTheExecutables) {
    // ZELNY_BIN names the folder of the installed executables, where every template must also be
    // present.
    const std::filesystem::path bin = std::getenv("ZELNY_BIN");
    for (const Template& t : templates)
        EXPECT_TRUE(std::filesystem::exists(bin / t.file)) << t.file;
}
