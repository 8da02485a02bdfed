// Which of the two profile tools runs, and the texts that differ between
// them (in English; the tool's translator turns them, context "QObject").
#pragma once

namespace profiletools {

enum class ToolKind { Importer, Exporter };

// "Scanning Profile Importer" or "Scanning Profile Exporter".
inline const char* ToolTitle(ToolKind kind) {
    return kind == ToolKind::Importer ? "Scanning Profile Importer" : "Scanning Profile Exporter";
}

// The first line of a failure box.
inline const char* FailureText(ToolKind kind) {
    return kind == ToolKind::Importer ? "Failed to import profiles." : "Failed to export profiles.";
}

}  // namespace profiletools
