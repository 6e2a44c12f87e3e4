// The named configuration sets: one row of UserPrefs each, in the document's configuration
// database and in the template CONFIG.MDB of the databases folder. One set at a time is held
// in memory (ConfigCollection), applied to the map document and the rest of the program, and
// read key by key through GetConfigProperty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/variant.h"

namespace platform::forms {
class Object;
}
namespace units {
class cUnitsFunctions;
}

namespace CONFIG_MODULE {

// One configuration entry; the value is held and handed out as a copy.
class KeyValue {
public:
    const std::string& Key() const { return key_; }
    void Key(std::string key) { key_ = std::move(key); }
    platform::com::Variant Value() const { return value_; }
    void Value(const platform::com::VARIANT& value) { value_ = platform::com::Variant(value); }

private:
    std::string key_;
    platform::com::Variant value_;
};

// Entries in the order they were added, found by key whatever its case.
class KeyValueCollection {
public:
    // 457 for a key that is there already.
    void Add(KeyValue entry);
    // Null when no entry has the key.
    const KeyValue* Find(std::string_view key) const;
    // 5 for a key that is not there.
    void Remove(std::string_view key);
    std::size_t Count() const { return entries_.size(); }
    const std::vector<KeyValue>& Entries() const { return entries_; }

private:
    std::vector<KeyValue> entries_;
};

// The loaded set; none until InitialiseConfig.
extern std::unique_ptr<KeyValueCollection> ConfigCollection;
// The name of the loaded set, compared exactly; empty while none is loaded.
extern std::string CurrentConfigSet;

// The 48 entries of the default set in their order, NoCommPorts counted now.
std::vector<KeyValue> DefaultEntries();

// A new empty collection, no current set, then the set marked current is loaded.
void InitialiseConfig();
// Set while the document's databases are open; the first opening loads the current set (once
// the configuration start-up has made the store: before it, it only marks them open).
void SetConfigLoaded();
void ClearConfigLoaded();
bool ConfigLoaded();

// Loads the set marked current (not forced); the result of LoadConfigSet.
bool LoadCurrentConfigSet();
// Loads the named set from the document's database, marks it current and applies it; True
// when it was found and loaded, or was loaded already (and force is False).
bool LoadConfigSet(std::string_view setName, bool& force);
bool LoadConfigSet(std::string_view setName, bool&& force = false);
// The name of the row marked current, else of the first row by that index.
std::string GetCurrentConfigSetName();

// The value of the key in the loaded set; Empty (after a message) when it has none.
platform::com::Variant GetConfigProperty(std::string_view key);
// Replaces the key's entry in memory only (it moves to the end); a key not held is error 5.
void SetConfigProperty(std::string_view key, const platform::com::VARIANT& value);
// Writes the loaded set back into its row and applies it again.
void CommitConfig();
// Adds the loaded values as a new set of the document's database; True when added.
bool CreateConfig(std::string_view setName);
// Deletes the set from the document's database; True when deleted.
bool DeleteConfig(std::string_view setName);

// The default set into the collection, and the document's CommPorts table made when missing.
void DefaultConfig();
// Applies the collection to the map document and the program; stops at the first failure.
void UpdateConfig();

// Any list or combo box (Clear, AddItem, List, ListCount, ListIndex by name): the names of the
// document's sets with the current one selected, or of the template's with the first.
void LoadConfigSets(platform::forms::Object& list);
void LoadStoredConfigSets(platform::forms::Object& list);

// The template's sets: the loaded values stored under the name (optionally made the only
// current one); a set deleted; the document's COM port rows copied over the template's.
bool StoreConfig(std::string_view setName, bool makeCurrent);
bool DeleteStoredConfig(std::string_view setName);
bool StoreCommSettings(bool flag = false, std::string_view name = {});

// The units library object the sets give their units to; made on first use.
units::cUnitsFunctions& UnitsLibrary();

// The template's path: CONFIG.MDB in the databases folder.
std::string TemplatePath();

}  // namespace CONFIG_MODULE
