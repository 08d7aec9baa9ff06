#pragma once
// What the main window's commands do, apart from its controls: the start-up
// sequence, loading and saving documents, the configuration change and the
// question asked before the program closes.
#include "common/Dialogs.h"
#include "docfile/LoadChoice.h"

#include <optional>
#include <string>

namespace zelny {

class Configuration;
class RecoveryFile;
class TDM;

// The document file operations the commands run behind the wait window.
class DocumentStore {
public:
    virtual ~DocumentStore() = default;
    // The known sections present in the file (bit 0 groups, 1 codes, 2 deposits).
    virtual unsigned scanSections(const std::string& fileName) = 0;
    virtual void load(const std::string& fileName, unsigned sections, bool deleteFirst) = 0;
    virtual void save(const std::string& fileName, unsigned sections) = 0;
};

// The modal windows the commands open.
class MainPrompts {
public:
    virtual ~MainPrompts() = default;
    virtual std::optional<std::string> openFileName(const std::string& start) = 0;
    virtual std::optional<std::string> saveFileName(const std::string& start) = 0;
    virtual std::optional<LoadChoice> whatToLoad(unsigned available) = 0;
    // The sections to save; 0 when cancelled.
    virtual unsigned whatToSave(bool depositTable) = 0;
    // The configuration dialog; true when accepted (the model is applied then).
    virtual bool configure() = 0;
    virtual void transmissionSettings() = 0;
    virtual void about() = 0;
};

class MainFlow {
public:
    MainFlow(Dialogs& dialogs, MainPrompts& prompts, DocumentStore& documents, TDM& dm,
             Configuration& configuration, std::string programDir);

    void setPrompts(MainPrompts& prompts) { prompts_ = &prompts; }
    // The recovery document: offered at the end of the start-up sequence,
    // removed when the data are saved or the user ends without saving.
    void setRecovery(RecoveryFile* recovery) { recovery_ = recovery; }

    // The first showing of the main window; later showings do nothing. A
    // recovery document left by a killed run is offered after the template,
    // and a document given on the command line is opened at its end.
    void FirstShow();
    void setStartupDocument(std::string fileName) { startupDocument_ = std::move(fileName); }
    // Loads a document given on the command line, as Wczytaj does after its
    // open dialog.
    void OpenDocument(const std::string& fileName);

    void LoadTemplate(const std::string& path);

    void Wczytaj();
    void Zapisz();
    void Konfiguracja();
    void Ustawienia();
    void About();
    // Whether the program may close now; asks to save unsaved data.
    bool CloseQuery();

    const std::string& documentName() const { return documentName_; }
    unsigned sectionSet() const { return sectionSet_; }
    bool deleteFirst() const { return deleteFirst_; }
    bool shownOnce() const { return shownOnce_; }

private:
    std::string templatePath() const;
    bool saveAs(unsigned sections);

    Dialogs& dialogs_;
    MainPrompts* prompts_;
    RecoveryFile* recovery_ = nullptr;
    DocumentStore& documents_;
    TDM& dm_;
    Configuration& configuration_;
    std::string programDir_;

    std::string startupDocument_;
    std::string documentName_;
    unsigned sectionSet_ = 0;
    bool deleteFirst_ = true;
    bool shownOnce_ = false;
};

} // namespace zelny
