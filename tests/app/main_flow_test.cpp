// The main window's commands: the start-up sequence, Wczytaj, Zapisz, the
// configuration change and the question before closing.
#include "support/FlowFakes.h"

#include "data/ModelProfile.h"

#include <gtest/gtest.h>

using namespace zelny;
using Answer = Dialogs::Answer;

namespace {

// Fixture for the main window's commands. Members are built in declaration order, not in the order
// of the initializer list. So profile, dm and firstRun already exist when configuration is built
// from them, and flow comes last because it takes references to all the rest.
class MainFlowTest : public ::testing::Test {
protected:
    // Every template name is looked up under the "/prog/" folder given to flow, so the default
    // template becomes "/prog/Z235AK.ZTX".
    MainFlowTest()
        : dm(profile), configuration(profile, dm, firstRun), documents(dm),
          prompts(configuration), flow(dialogs, prompts, documents, dm, configuration, "/prog/") {
        // Keeps the TemplateFile of each profile the configuration passes on, so a test can see
        // which template each configuration picked.
        configuration.addFollower([this](const ModelProfile& p) { followed.push_back(p.TemplateFile); });
        // Every template holds only section 0b001 with three records. The later tests show that
        // this bit fills MDGrupy, so loading any template leaves three records there.
        for (const char* t : {"Z235AK.ZTX", "Z235A.ZTX", "Z275K.ZTX", "Z275.ZTX", "Z237.ZTX"})
            documents.files["/prog/" + std::string(t)] = {0b001, 3};
    }

    // A started program with stored settings and a loaded template.
    void started() {
        // With firstRun false, FirstShow shows no prompts and loads the default template at once.
        // The logs are then cleared so each test sees only what its own command does.
        firstRun = false;
        flow.FirstShow();
        dialogs.messages.clear();
        prompts.log.clear();
        documents.loads.clear();
    }

    // Drops the severities so the texts can be compared as one vector.
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> r;
        for (const auto& m : dialogs.messages)
            r.push_back(m.text);
        return r;
    }

    ModelProfile profile;
    TDM dm;
    bool firstRun = true;
    // Declared after firstRun because its constructor receives it; FirstShow clears firstRun
    // through it, as the first test checks.
    Configuration configuration;
    test::FakeDocuments documents;
    test::FlowDialogs dialogs;
    test::ScriptedPrompts prompts;
    MainFlow flow;
    std::vector<std::string> followed;
};

TEST_F(MainFlowTest, FirstRunSequenceConfiguresAndLoadsTheChosenTemplate) {
    // This scripts the configuration dialog. Kind A275 with true picks Z275K.ZTX, while the same
    // kind with false picks Z275.ZTX, as the configuration-change test shows.
    prompts.model = {KindA275, true, 0};
    flow.FirstShow();
    EXPECT_EQ(prompts.log, (std::vector<std::string>{"about", "transmission", "configure"}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "To jest Twoje pierwsze uruchomienie programu. Za chwilę będziesz musiał "
              "podać dane dotyczące parametrów transmisji i konfiguracji kasy. Teraz "
              "naciśnij OK.");
    EXPECT_EQ(dialogs.messages[0].severity, Severity::Information);
    // FirstShow cleared the flag through the reference that Configuration holds.
    EXPECT_FALSE(firstRun);
    ASSERT_EQ(documents.loads.size(), 1u);
    EXPECT_EQ(documents.loads[0].name, "/prog/Z275K.ZTX");
    EXPECT_EQ(documents.loads[0].sections, 0b001u);
    // A template replaces the tables rather than appending to them.
    EXPECT_TRUE(documents.loads[0].deleteFirst);
    EXPECT_EQ(dm.MDGrupy.recordCount(), 3);
    // At start the template neither counts as a change nor names the document. A configuration
    // change does both, as its own test shows.
    EXPECT_FALSE(dm.Modified);
    EXPECT_EQ(flow.documentName(), "");
    EXPECT_EQ(followed, (std::vector<std::string>{"Z275K.ZTX"}));

    // A second showing repeats nothing.
    flow.FirstShow();
    // The prompt and load counts are unchanged, so FirstShow acts only on its first call.
    EXPECT_EQ(prompts.log.size(), 3u);
    EXPECT_EQ(documents.loads.size(), 1u);
}

TEST_F(MainFlowTest, StoredSettingsApplyTheConfigurationWithoutTheFirstRun) {
    firstRun = false;
    // These stored settings select Z237.ZTX without any dialog.
    profile.ApplyModel(KindA237, false, 1);
    // Placed before the start to show that the configuration empties the tables before the
    // template comes in.
    test::addRecord(dm.MDKody, 5);
    flow.FirstShow();
    EXPECT_TRUE(prompts.log.empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(followed, (std::vector<std::string>{"Z237.ZTX"}));
    EXPECT_EQ(dm.MDKody.recordCount(), 0); // emptied by ApplyConfiguration
    ASSERT_EQ(documents.loads.size(), 1u);
    EXPECT_EQ(documents.loads[0].name, "/prog/Z237.ZTX");
    EXPECT_FALSE(dm.Modified);
}

TEST_F(MainFlowTest, AFailedTemplateLoadIsShownOnceAndLeavesModifiedSet) {
    firstRun = false;
    // Without the default template's file the load fails, and its message names the full path.
    documents.files.erase("/prog/Z235AK.ZTX");
    flow.FirstShow();
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Nie ma pliku /prog/Z235AK.ZTX"}));
    // A failed load leaves Modified set, unlike a good one.
    EXPECT_TRUE(dm.Modified);
    EXPECT_EQ(flow.documentName(), "");
}

TEST_F(MainFlowTest, WczytajOfAFileWithNothingToLoadSaysSoAndChangesNothing) {
    started();
    // A file with no sections: the flow stops after the open dialog and never offers a section
    // choice.
    documents.files["/dane/puste.ztx"] = {0, 0};
    prompts.fileNames = {std::string("/dane/puste.ztx")};
    flow.Wczytaj();
    EXPECT_EQ(messageTexts(),
              (std::vector<std::string>{"W tym pliku nie ma danych, które mógłbym wczytać."}));
    EXPECT_EQ(dialogs.messages[0].severity, Severity::Information);
    EXPECT_EQ(prompts.log, (std::vector<std::string>{"open"}));
    EXPECT_TRUE(documents.loads.empty());
    EXPECT_EQ(dm.MDGrupy.recordCount(), 3);
    // The name is kept even though nothing was read.
    EXPECT_EQ(flow.documentName(), "/dane/puste.ztx");
}

TEST_F(MainFlowTest, WczytajLoadsTheChosenSectionsWithTheChosenDeleteFirst) {
    started();
    documents.files["/dane/sklep.ztx"] = {0b111, 2};
    prompts.fileNames = {std::string("/dane/sklep.ztx")};
    // Only the groups and codes bits are taken, and the records are appended rather than replacing
    // the template's.
    prompts.loadChoice = LoadChoice{0b011, false};
    flow.Wczytaj();
    // The first open dialog starts empty because the start left the document name empty.
    EXPECT_EQ(prompts.fileStarts, (std::vector<std::string>{""}));
    // The offer is the set of sections the file holds, 0b111 here, not the set that will be
    // chosen.
    EXPECT_EQ(prompts.loadOffers, (std::vector<unsigned>{0b111}));
    ASSERT_EQ(documents.loads.size(), 1u);
    EXPECT_EQ(documents.loads[0].sections, 0b011u);
    EXPECT_FALSE(documents.loads[0].deleteFirst);
    EXPECT_EQ(dm.MDGrupy.recordCount(), 5); // appended after the template's three
    EXPECT_EQ(dm.MDKody.recordCount(), 2);
    // The third bit was not chosen, so this table gets none of the file's records.
    EXPECT_EQ(dm.MDKaucje.recordCount(), 0);
    EXPECT_TRUE(dm.Modified);
    // The flow remembers the last choice for later commands.
    EXPECT_EQ(flow.sectionSet(), 0b011u);
    EXPECT_FALSE(flow.deleteFirst());
    EXPECT_EQ(flow.documentName(), "/dane/sklep.ztx");

    // The next open dialog starts with that name.
    prompts.fileNames = {std::nullopt};
    flow.Wczytaj();
    EXPECT_EQ(prompts.fileStarts.back(), "/dane/sklep.ztx");
}

TEST_F(MainFlowTest, WczytajCancelledAtAnyStepEndsQuietly) {
    started();
    documents.files["/dane/sklep.ztx"] = {0b111, 2};
    // nullopt stands for cancelling the open dialog.
    prompts.fileNames = {std::nullopt};
    flow.Wczytaj();
    prompts.fileNames = {std::string("/dane/sklep.ztx")};
    // With no load choice, the section dialog counts as cancelled after a file was chosen.
    prompts.loadChoice.reset();
    flow.Wczytaj();
    EXPECT_TRUE(documents.loads.empty());
    EXPECT_TRUE(dialogs.messages.empty());
    // The template loaded by started() left Modified clear, and neither cancel changed it.
    EXPECT_FALSE(dm.Modified);
}

TEST_F(MainFlowTest, WczytajOfABrokenFileShowsTheErrorOnceAndKeepsWhatWasRead) {
    started();
    // The third field marks the file as broken partway through.
    documents.files["/dane/zly.ztx"] = {0b001, 2, true};
    prompts.fileNames = {std::string("/dane/zly.ztx")};
    prompts.loadChoice = LoadChoice{0b001, true};
    // The flow shows the message itself and then throws ESilentAbort, so its caller shows nothing
    // more.
    EXPECT_THROW(flow.Wczytaj(), ESilentAbort);
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Plik \"/dane/zly.ztx\" jest uszkodzony."}));
    // With deleteFirst, the template's three records were removed first. The two records read
    // before the break remain: 3 − 3 + 2 = 2.
    EXPECT_EQ(dm.MDGrupy.recordCount(), 2);
}

TEST_F(MainFlowTest, ZapiszSavesTheChosenSectionsUnderTheChosenName) {
    started();
    dm.Modified = true;
    // The section choice is asked for before the save dialog, as the prompt log order shows.
    prompts.saveChoice = 0b101;
    prompts.fileNames = {std::string("/dane/nowy.ztx")};
    flow.Zapisz();
    EXPECT_EQ(prompts.log, (std::vector<std::string>{"whatToSave", "save"}));
    EXPECT_EQ(prompts.saveOffersDeposits, (std::vector<bool>{false})); // ER-A235P A: deposits are groups
    ASSERT_EQ(documents.saves.size(), 1u);
    EXPECT_EQ(documents.saves[0].name, "/dane/nowy.ztx");
    EXPECT_EQ(documents.saves[0].sections, 0b101u);
    // A successful save clears Modified and makes the saved file the document.
    EXPECT_FALSE(dm.Modified);
    EXPECT_EQ(flow.documentName(), "/dane/nowy.ztx");
}

TEST_F(MainFlowTest, ZapiszWithNothingChosenOrCancelledSavesNothing) {
    started();
    dm.Modified = true;
    // Choosing no sections ends the command before the save dialog opens.
    prompts.saveChoice = 0;
    flow.Zapisz();
    EXPECT_EQ(prompts.log, (std::vector<std::string>{"whatToSave"}));
    prompts.saveChoice = 0b001;
    prompts.fileNames = {std::nullopt};
    flow.Zapisz();
    EXPECT_TRUE(documents.saves.empty());
    // Neither ending saved anything, so the data still counts as unsaved.
    EXPECT_TRUE(dm.Modified);
}

TEST_F(MainFlowTest, ConfigurationChangeAnsweredNoOrCancelledLeavesTheData) {
    started();
    // Each answer in the list is used by one question.
    dialogs.answers = {Answer::No};
    flow.Konfiguracja();
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text,
              "Zmiana konfiguracji. Wszystkie dane zostaną skasowane.\r\nCzy chcesz kontynuować ?");
    EXPECT_EQ(dialogs.questions[0].severity, Severity::Warning);
    EXPECT_TRUE(dialogs.questions[0].destructive); // "Nie" is the default
    // After No, the configuration dialog is never opened.
    EXPECT_TRUE(prompts.log.empty());

    dialogs.answers = {Answer::Yes};
    // Yes followed by a cancelled configuration dialog keeps everything: the template's three
    // records, no new load and a clear Modified flag. The tables are emptied only once the dialog
    // is accepted.
    prompts.model.reset();
    flow.Konfiguracja();
    EXPECT_EQ(prompts.log, (std::vector<std::string>{"configure"}));
    EXPECT_EQ(dm.MDGrupy.recordCount(), 3);
    EXPECT_FALSE(dm.Modified);
    EXPECT_TRUE(documents.loads.empty());
}

TEST_F(MainFlowTest, ConfigurationChangeEmptiesTheTablesAndLoadsTheNewTemplate) {
    started();
    test::addRecord(dm.MDKody, 7);
    dialogs.answers = {Answer::Yes};
    // Kind A275 with false picks Z275.ZTX.
    prompts.model = {KindA275, false, 0};
    flow.Konfiguracja();
    EXPECT_EQ(dm.MDKody.recordCount(), 0);
    ASSERT_EQ(documents.loads.size(), 1u);
    EXPECT_EQ(documents.loads[0].name, "/prog/Z275.ZTX");
    // The tables were emptied, then the new template added its three records.
    EXPECT_EQ(dm.MDGrupy.recordCount(), 3);
    // Unlike the start, a configuration change marks the data as changed and names the template as
    // the document.
    EXPECT_TRUE(dm.Modified);
    EXPECT_EQ(flow.documentName(), "/prog/Z275.ZTX");

    // Zapisz proposes the template's path.
    prompts.fileNames = {std::nullopt};
    flow.Zapisz();
    EXPECT_EQ(prompts.fileStarts.back(), "/prog/Z275.ZTX");
}

TEST_F(MainFlowTest, CloseQueryBranches) {
    started();
    // Nothing is unsaved, so the window may close without asking.
    EXPECT_TRUE(flow.CloseQuery()); // nothing changed: no question
    EXPECT_TRUE(dialogs.questions.empty());

    dm.Modified = true;
    dialogs.answers = {Answer::Cancel};
    // Cancel keeps the window open.
    EXPECT_FALSE(flow.CloseQuery());
    EXPECT_EQ(dialogs.questions.back().text, "Czy przed wyjściem z programu chcesz zapisać dane ?");
    EXPECT_EQ(dialogs.questions.back().severity, Severity::Confirmation);

    dialogs.answers = {Answer::No};
    // No closes without saving.
    EXPECT_TRUE(flow.CloseQuery());
    EXPECT_TRUE(documents.saves.empty());

    dialogs.answers = {Answer::Yes};
    prompts.saveChoice = 0;
    // Yes with no sections chosen saves nothing and keeps the window open.
    EXPECT_FALSE(flow.CloseQuery());

    dialogs.answers = {Answer::Yes};
    prompts.saveChoice = 0b011;
    prompts.fileNames = {std::nullopt};
    // A cancelled save dialog also keeps the window open, and the data stay unsaved.
    EXPECT_FALSE(flow.CloseQuery());
    EXPECT_EQ(dm.MDGrupy.recordCount(), 3);
    EXPECT_TRUE(dm.Modified);

    // The save fails with a disk-full message. It is shown, the window stays open and Modified
    // stays set.
    documents.failSave = true;
    dialogs.answers = {Answer::Yes};
    prompts.fileNames = {std::string("/dane/koniec.ztx")};
    EXPECT_FALSE(flow.CloseQuery());
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Brak miejsca na dysku"}));
    EXPECT_TRUE(dm.Modified);

    documents.failSave = false;
    dialogs.answers = {Answer::Yes};
    prompts.fileNames = {std::string("/dane/koniec.ztx")};
    // Only a save that succeeds lets the window close.
    EXPECT_TRUE(flow.CloseQuery());
    ASSERT_EQ(documents.saves.size(), 1u);
    EXPECT_EQ(documents.saves[0].name, "/dane/koniec.ztx");
    EXPECT_EQ(documents.saves[0].sections, 0b011u);
    EXPECT_FALSE(dm.Modified);
    // The last save dialog started from the name chosen in the failed attempt before it.
    EXPECT_EQ(prompts.fileStarts.back(), "/dane/koniec.ztx");
}

TEST_F(MainFlowTest, DocumentFromTheCommandLineOpensAfterTheStart) {
    firstRun = false;
    documents.files["/dane/sklep.ztx"] = {0b010, 4};
    // Takes only the codes section and replaces it, so MDKody ends with the file's four records.
    prompts.loadChoice = LoadChoice{0b010, true};
    // Must be set before FirstShow; the document is opened after the template, which makes two
    // loads.
    flow.setStartupDocument("/dane/sklep.ztx");
    flow.FirstShow();
    ASSERT_EQ(documents.loads.size(), 2u);
    EXPECT_EQ(documents.loads[0].name, "/prog/Z235AK.ZTX");
    EXPECT_EQ(documents.loads[1].name, "/dane/sklep.ztx");
    EXPECT_EQ(dm.MDKody.recordCount(), 4);
    EXPECT_EQ(flow.documentName(), "/dane/sklep.ztx");
}

} // namespace
