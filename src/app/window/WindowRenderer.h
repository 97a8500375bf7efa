#pragma once

// The GL renderer of a window: its output is the window's drawable, its PNG files come from the
// assets folder.

#include <filesystem>
#include <iosfwd>
#include <memory>

#include "app/window/Window.h"
#include "platform/render/Renderer.h"

namespace window {

// Throws render::RenderError when the window's GL cannot run the renderer's programs.
std::unique_ptr<render::Renderer> MakeRenderer(Window& window, const std::filesystem::path& assetsDir,
                                               std::ostream& err);

}  // namespace window
