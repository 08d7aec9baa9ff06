#pragma once
// The main window's document operations on the document file reader and
// writer.
#include "app/MainFlow.h"
#include "docfile/Document.h"

namespace zelny {

class DocumentFiles : public DocumentStore {
public:
    DocumentFiles(TDM& dm, const NumberFormat& numbers) : file_(dm, numbers) {}

    unsigned scanSections(const std::string& fileName) override {
        return static_cast<unsigned>(file_.ScanSections(fileName));
    }
    void load(const std::string& fileName, unsigned sections, bool deleteFirst) override {
        file_.LoadDocument(fileName, static_cast<int>(sections), deleteFirst);
    }
    void save(const std::string& fileName, unsigned sections) override {
        file_.SaveDocument(fileName, static_cast<int>(sections));
    }

    // The editors register their converters here.
    DocumentFile& file() { return file_; }

private:
    DocumentFile file_;
};

} // namespace zelny
