#include "app/UserGuide.h"

#include "engine/ProgramFolder.h"

#include <QDesktopServices>
#include <QUrl>

#include <filesystem>

std::string UserGuidePath()
{
    const std::string beside = ExecutableFolder() + "docs/guide.html";
    const std::string installed = ExecutableFolder() + "../share/doc/mixora/guide.html";
    const std::string source = std::string(MIXORA_SOURCE_DIR) + "/docs/guide.html";
    for (const std::string& candidate : {beside, installed, source}) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return std::filesystem::path(candidate).lexically_normal().string();
    }
    return {};
}

void OpenUserGuide()
{
    const std::string path = UserGuidePath();
    if (!path.empty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}
