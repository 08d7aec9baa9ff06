/*
 * Keeps at most one virtual register alive. portFor creates it on first use and replaces it when a
 * request needs another model, deposits setting or register number; mutex_ guards register_ across
 * portFor, running and stop.
 */
#include "registers/VirtualRegisterHost.h"

#include "app/SettingsStore.h"
#include "app/TransmissionSettings.h"
#include "common/Errors.h"
#include "common/UserFolders.h"
#include "sim/RegisterModel.h"
#include "sim/VirtualRegister.h"

#include <filesystem>

namespace zelny {

std::string virtualRegisterStateFile() {
    return (programDataFolder() / "kasa-wirtualna.txt").string();
}

VirtualRegisterHost::VirtualRegisterHost(std::string stateFile) : stateFile_(std::move(stateFile)) {}

VirtualRegisterHost::~VirtualRegisterHost() = default;

std::string VirtualRegisterHost::portFor(const std::string& portName, const ModelConfig& model,
                                         unsigned long registerNumber) {
    // Other names pass through unchanged, without taking the lock.
    if (!isVirtualPortName(portName)) return portName;
    const auto entry = modelEntryOf(model);
    // A model that is not found plays as "235A".
    const std::string modelName = entry ? modelEntries[*entry].cliName : "235A";
    const auto registerModel = sim::registerModel(modelName, model.kaucje);
    if (!registerModel) throw EZelnyError("Kasa wirtualna nie zna modelu " + modelName + ".");

    std::lock_guard lock(mutex_);
    if (register_) {
        const sim::SimOptions& o = register_->options();
        // Reused only on an exact match; otherwise the running one is ended before the new one
        // starts with the same state file.
        if (o.modelName == modelName && o.deposits == model.kaucje && o.registerNumber == registerNumber)
            return register_->portName();
        register_.reset();
    }
    sim::SimOptions options;
    options.modelName = modelName;
    options.deposits = model.kaucje;
    options.model = *registerModel;
    options.registerNumber = registerNumber;
    options.stateFile = stateFile_;
    try {
        register_ = std::make_unique<sim::VirtualRegister>(options);
    } catch (const EZelnyError& e) {
        // A start failure keeps its cause after a prefix.
        throw EZelnyError(std::string("Nie można uruchomić kasy wirtualnej: ") + e.what());
    }
    return register_->portName();
}

bool VirtualRegisterHost::running() const {
    std::lock_guard lock(mutex_);
    return register_ != nullptr;
}

void VirtualRegisterHost::stop() {
    std::lock_guard lock(mutex_);
    register_.reset();
}

} // namespace zelny
