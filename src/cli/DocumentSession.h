#pragma once
// The model, data module and document file a document command works with.
#include "data/TDM.h"
#include "cli/Cli.h"
#include "common/Errors.h"
#include "docfile/Document.h"

#include <string>

namespace zelny::cli {

struct DocumentSession {
    ModelProfile profile;
    TDM dm;
    DocumentFile doc;

    explicit DocumentSession(const Arguments& args)
        : profile(modelFromArguments(args)), dm(profile), doc(dm, numberFormatFromArguments(args)) {
        dm.setNumberFormat(doc.numberFormat());
    }

    // Deposits only on a model with a deposit table.
    void requireTable(int index) const {
        if (index == 2 && !profile.DepositTable)
            throw EZelnyError("Wybrany model kasy nie ma tabeli kaucji (zob. --model i --no-deposits).");
    }
};

} // namespace zelny::cli
