#pragma once
// Stand-ins for the main window's modal windows and for the document files,
// so that the commands can be followed step by step.
#include "app/Configuration.h"
#include "app/MainFlow.h"
#include "data/TDM.h"
#include "common/Errors.h"
#include "support/RecordingDialogs.h"
#include "docfile/LoadChoice.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelny::test {

// Appends a record with the given number and the new-record values.
inline void addRecord(Table& t, int numer) {
    t.append();
    t.setText("Numer", std::to_string(numer));
    if (t.fieldIndex("Grupa") >= 0) t.setText("Grupa", "1");
    t.post();
}

// Documents held in memory: each "file" has sections with a number of
// groups, codes and deposits; loading appends that many records.
class FakeDocuments : public DocumentStore {
public:
    explicit FakeDocuments(TDM& dm) : dm_(dm) {}

    struct File {
        unsigned sections = 0;
        int records = 1; // per section
        bool failLoad = false;
    };
    std::map<std::string, File> files;

    struct Load {
        std::string name;
        unsigned sections;
        bool deleteFirst;
    };
    std::vector<Load> loads;
    struct Save {
        std::string name;
        unsigned sections;
    };
    std::vector<Save> saves;
    bool failSave = false;

    unsigned scanSections(const std::string& name) override {
        const auto it = files.find(name);
        if (it == files.end()) throw EZelnyError("Nie ma pliku " + name);
        return it->second.sections;
    }
    void load(const std::string& name, unsigned sections, bool deleteFirst) override {
        loads.push_back({name, sections, deleteFirst});
        const File& f = files.at(name);
        for (int i = 0; i < 3; ++i) {
            if (!(sections & (1u << i))) continue;
            Table& t = *dm_.TableByIndex(i);
            if (deleteFirst) t.clear();
            for (int r = 1; r <= f.records; ++r)
                addRecord(t, t.recordCount() + 1);
        }
        if (f.failLoad) throw EZelnyFileError("Plik \"" + name + "\" jest uszkodzony.");
    }
    void save(const std::string& name, unsigned sections) override {
        if (failSave) throw EZelnyError("Brak miejsca na dysku");
        saves.push_back({name, sections});
    }

private:
    TDM& dm_;
};

// The wait window's contract without a window: a failure of the step is
// shown once and ends the command silently; a step run behind another wait
// leaves its failure to the outer one.
class WaitWithoutWindow : public Dialogs {
public:
    void runWithWait(const std::string&, const std::function<void()>& step) override {
        if (waiting_) {
            step();
            return;
        }
        waiting_ = true;
        std::string error;
        try {
            step();
        } catch (const ESilentAbort&) {
            waiting_ = false;
            throw;
        } catch (const std::exception& e) {
            error = e.what();
        }
        waiting_ = false;
        if (error.empty()) return;
        tell(error, Severity::Error);
        throw ESilentAbort();
    }
    void runTransmission(const std::string&) override {}
    void showDuplicateNames() override {}

private:
    bool waiting_ = false;
};

// The person at the screen of the main window's commands, without a display.
using FlowDialogs = RecordingDialogs<WaitWithoutWindow>;

// The modal windows answered from a script; every call is logged in order.
class ScriptedPrompts : public MainPrompts {
public:
    explicit ScriptedPrompts(Configuration& configuration) : configuration_(configuration) {}

    std::vector<std::string> log;
    std::deque<std::optional<std::string>> fileNames;
    std::vector<std::string> fileStarts;
    std::optional<LoadChoice> loadChoice;
    std::vector<unsigned> loadOffers;
    unsigned saveChoice = 0b111;
    std::vector<bool> saveOffersDeposits;
    // The configuration dialog's answer: a model to apply, or none (cancelled).
    struct Model {
        int kind;
        bool deposits;
        int version;
    };
    std::optional<Model> model;

    std::optional<std::string> openFileName(const std::string& start) override { return file("open", start); }
    std::optional<std::string> saveFileName(const std::string& start) override { return file("save", start); }
    std::optional<LoadChoice> whatToLoad(unsigned available) override {
        log.push_back("whatToLoad");
        loadOffers.push_back(available);
        return loadChoice;
    }
    unsigned whatToSave(bool depositTable) override {
        log.push_back("whatToSave");
        saveOffersDeposits.push_back(depositTable);
        return saveChoice;
    }
    bool configure() override {
        log.push_back("configure");
        if (!model) return false;
        configuration_.Accept(model->kind, model->deposits, model->version);
        return true;
    }
    void transmissionSettings() override { log.push_back("transmission"); }
    void about() override { log.push_back("about"); }

private:
    std::optional<std::string> file(const char* what, const std::string& start) {
        log.push_back(what);
        fileStarts.push_back(start);
        if (fileNames.empty()) return std::nullopt;
        auto name = fileNames.front();
        fileNames.pop_front();
        return name;
    }
    Configuration& configuration_;
};

} // namespace zelny::test
