#pragma once
// The system's file panels (NSSavePanel, NSOpenPanel), run modally: the
// application asks where to save a file, which files to open or which
// application to choose, and gets the answer when the user closes the panel.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvix_app::ports {

enum class FilePanelKind : std::uint8_t {
    save,               // one new file
    open,               // one or more existing files
    chooseApplication,  // one application folder, from /Applications
};

struct FilePanelRequest {
    FilePanelKind kind = FilePanelKind::open;
    std::string message;                           // the line at the top of the panel
    std::string prompt;                            // the default button's text; empty: the system's
    std::string directory;                         // where it opens; empty: where it was last
    std::string proposedName;                      // for save
    std::vector<std::string> allowedContentTypes;  // uniform type identifiers ("public.json")
    bool allowsMultipleSelection = false;          // for open
    friend bool operator==(const FilePanelRequest&, const FilePanelRequest&) = default;
};

class FilePanelsPort {
public:
    virtual ~FilePanelsPort() = default;
    // runModal: the paths chosen, none when the user cancelled.
    virtual std::optional<std::vector<std::string>> runModal(const FilePanelRequest& request) = 0;
};

}  // namespace korvix_app::ports
