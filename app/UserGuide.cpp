/*
 * Tries the candidates in order, so a copy beside the executable wins over an installed one and
 * the source tree comes last. Each call searches the disk afresh.
 */
#include "app/UserGuide.h"

#include "engine/ProgramFolder.h"

#include <QDesktopServices>
#include <QUrl>

#include <filesystem>

std::string userGuidePath()
{
    const std::string beside = executableFolder() + "docs/guide.html";
    const std::string installed = executableFolder() + "../share/doc/mixora/guide.html";
    const std::string source = std::string(MIXORA_SOURCE_DIR) + "/docs/guide.html";
    for (const std::string& candidate : {beside, installed, source}) {
        // With an error code, a failed lookup counts as no file instead of throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return std::filesystem::path(candidate).lexically_normal().string();
    }
    return {};
}

void openUserGuide()
{
    const std::string path = userGuidePath();
    if (!path.empty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}
