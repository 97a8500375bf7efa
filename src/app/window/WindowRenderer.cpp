/*
 * Joins the platform renderer to a window through two callbacks, one that loads a PNG by name and
 * one that reports the drawable size.
 */
#include "app/window/WindowRenderer.h"

#include "app/window/Png.h"

namespace window {

std::unique_ptr<render::Renderer> MakeRenderer(Window& window, const std::filesystem::path& assetsDir,
                                               std::ostream& err) {
    auto read = [assetsDir](const std::string& file, render::Image& out, std::string& why) {
        std::filesystem::path path = assetsDir / file;
        if (ReadPng(path, out, why)) return true;
        why = path.string() + ": " + why;
        return false;
    };
    // Refers to the window itself, so the window must outlive this callback.
    auto size = [&window](int& width, int& height) { window.DrawableSize(width, height); };
    return std::make_unique<render::Renderer>(read, size, err);
}

}  // namespace window
