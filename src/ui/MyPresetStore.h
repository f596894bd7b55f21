// The person's own presets ("我的格式") as the program keeps them between runs: one file in the
// user's application-data folder, in the export format, rewritten as a whole (beside the old
// one first, then moved over it) after every change. A damaged file is set aside, never
// written over, and the store starts empty.
#pragma once
#include <string>
#include <vector>

#include "CustomPreset.h"

class MyPresetStore {
public:
    // folder: where the file lives (made when the first preset is saved); empty keeps the
    // presets in memory only.
    explicit MyPresetStore(std::string folder);

    // %APPDATA%\Tarnwick\ (empty when the system names no such folder).
    static std::string DefaultFolder();
    std::string FilePath() const;

    // Reads the file. A file that cannot be read as presets is renamed to
    // mypresets.damaged-<time>.xml and logged; the store is then empty.
    void Load();

    const std::vector<CustomPreset>& Presets() const { return presets_; }
    const CustomPreset* Find(const std::string& name) const;
    // wanted, or wanted with " (2)", " (3)"... when a preset has that name (at most 64 characters).
    std::string UniqueName(const std::string& wanted) const;

    // Adds the preset (replacing empty) or puts it in the place of the one named replacing.
    // False with error, and nothing changed, for invalid values, a name another preset has,
    // or a file that cannot be written.
    bool Put(const CustomPreset& preset, const std::string& replacing, std::string& error);
    bool Remove(const std::string& name, std::string& error);
    // Adds every preset of an export file, clashing names made unique; added is how many.
    // A file the format refuses changes nothing.
    bool Import(const std::string& path, int& added, std::string& error);
    bool Export(const std::string& path, std::string& error) const;

private:
    // Writes next and takes it; on failure the store stays as it was.
    bool Commit(std::vector<CustomPreset> next, std::string& error);

    std::string folder_;
    std::vector<CustomPreset> presets_;
};
