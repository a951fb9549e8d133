/*
 * Runs the device in a window, or hands the run to the headless loop when the window or its OpenGL
 * backend can't be created. Each pass polls events, runs the simulation steps that the elapsed
 * real time calls for, then draws one frame blended between the last two recorded steps. The world
 * drawer's history links the two halves: it is filled after each step and read when the camera and
 * the sprites are placed. FinishRun closes the run and supplies its exit status.
 */
#include "app/WindowedLoop.h"

#include <chrono>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "app/GameDevice.h"
#include "app/HeadlessLoop.h"
#include "app/InputBridge.h"
#include "app/PlayerShell.h"
#include "app/RunSummary.h"
#include "app/WorldDrawer.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/platform/InputState.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Window.h"
#include "engine/prefs/Profile.h"
#include "engine/render/FixedStep.h"
#include "engine/render/GlBackend.h"
#include "engine/render/UiDrawer.h"
#include "engine/ui/UiSystem.h"
#include "game/match/TamoNetworkManager.h"

namespace tamo::app {

namespace {

using Clock = std::chrono::steady_clock;

// Draws no faster than this when the display does not pace the swaps.
constexpr double kShortestFrame = 1.0 / 240.0;
const engine::Color kBackground{0.05f, 0.06f, 0.08f, 1};

// The camera follows this device's own player once it has one; until then it looks at
// the middle of the room.
engine::Vector3 CameraTarget(GameDevice& device, const WorldDrawer& world, float alpha) {
  // The player's pose is sampled at the same alpha as the sprites, so the camera and the drawn
  // player move together. Without a recorded pose the current transform is used, and without a
  // local player the origin.
  TamoNetworkManager* manager = device.Manager();
  engine::NetworkIdentity* local = manager ? manager->Client().LocalPlayer() : nullptr;
  if (!local) return {};
  engine::Pose pose;
  if (world.History().Sample(local->Owner().Id().Packed(), alpha, pose)) return pose.position;
  return local->GetTransform().Position();
}

bool SaveScreenshot(engine::RenderBackend& backend, const std::filesystem::path& file) {
  std::optional<engine::PixelImage> pixels = backend.ReadPixels();
  std::string error;
  if (!pixels || !engine::SavePng(file, *pixels, error)) {
    std::cerr << "tamo: " << (pixels ? error : "this renderer has no pixels to save") << "\n";
    return false;
  }
  return true;
}

}  // namespace

int RunWindowed(const Options& options, const std::vector<std::string>& args,
                const std::function<bool()>& stopRequested) {
  std::string error;
  // The window comes first because the backend needs its OpenGL context; both report through the
  // same `error`.
  std::unique_ptr<engine::Window> window = engine::Window::Open({}, error);
  std::unique_ptr<engine::GlBackend> backend = window ? engine::GlBackend::Create(error) : nullptr;
  if (!backend) {
    backend.reset();
    window.reset();
    std::cerr << "tamo: no window: " << error << "; running headless\n";
    if (!options.screenshot.empty()) {
      std::cerr << "tamo: cannot take a screenshot without a window\n";
      return 1;
    }
    if (!options.menu) return RunHeadless(options, args, stopRequested);
    // The terminal has no main menu: a bare start hosts, as the menu's first button would.
    if (options.bot || options.rooms) {
      std::cerr << "tamo: --bot and --rooms need --host or --connect without the main menu's window\n";
      return 2;
    }
    Options terminal = options;
    terminal.menu = false;
    // Only a start with no arguments is turned into a host; with arguments the role stays as it
    // was parsed.
    if (args.empty()) terminal.role = NetRole::Host;
    return RunHeadless(terminal, args, stopRequested);
  }

  // A player's device: its sound goes to the sound card.
  GameDevice device(options, args, engine::PreferencesPath(options.profile, engine::DefaultConfigRoot()),
                    true);
  engine::Runtime& runtime = device.runtime();
  WorldDrawer world;
  if (!world.Load(options.content, *backend, error)) {
    std::cerr << "tamo: " << error << "\n";
    return 2;
  }
  PlayerShell shell(device);
  shell.Build();
  if (!device.Begin(error)) {
    std::cerr << "tamo: " << error << "\n";
    return 2;
  }
  engine::UiSystem& ui = engine::Ui(runtime);
  window->Events().SetUi(&ui);
  // The player steers with the touch stick (the mouse drags it), WASD, the arrows or a
  // gamepad's left stick.
  InputBridge input(engine::Input(runtime),
                    {[&shell] { shell.Back(); }, [&shell] { shell.Pause(); }, [&shell] { shell.Confirm(); }});
  window->Events().SetListener(&input);
  ui.SetScreen(window->DrawableSize());
  engine::UiDrawer uiDrawer(*backend);
  engine::FrameBuilder builder;
  engine::Frame frame;
  engine::FixedStep clock(options.step);

  StatusLines status(options);
  BotRunEnd botRunEnd;
  int frames = 0;
  int screenshotFailed = 0;
  bool done = false;
  auto last = Clock::now();
  while (!done) {
    window->PollEvents();
    engine::WindowEvents& events = window->Events();
    if (events.QuitRequested() || stopRequested() || runtime.Device().QuitRequested()) break;
    if (events.Resized()) {
      ui.SetScreen(window->DrawableSize());
      events.ClearResized();
    }

    auto now = Clock::now();
    // The count may be zero, and the frame is then drawn again with a new alpha, or several when
    // the last pass took long.
    int steps = clock.Advance(std::chrono::duration<double>(now - last).count());
    last = now;
    // Testing `done` here cuts the catch-up short: with --frames 100, 98 steps run and 4 owed,
    // only two more are run.
    for (int i = 0; i < steps && !done; ++i) {
      device.Step(options.step);
      shell.AfterStep();
      world.RecordStep(runtime);
      ++frames;
      status.AfterStep(device);
      // Over can tell the device to leave, and the short-circuit keeps it from being called once
      // an earlier condition holds. It gets null because this loop steps no in-process bots.
      done = device.State() == RoleState::Failed || runtime.Device().QuitRequested() ||
             (options.frames && frames >= *options.frames) ||
             (options.bot && botRunEnd.Over(device, nullptr));
    }

    engine::Vector2 screen = window->DrawableSize();
    float alpha = clock.Alpha();
    engine::WorldView view = CameraView(runtime, screen, {CameraTarget(device, world, alpha), 24, screen});
    builder.Begin(static_cast<int>(screen.x), static_cast<int>(screen.y), kBackground);
    world.Draw(runtime, alpha, view, builder);
    uiDrawer.Draw(runtime, builder);
    builder.Finish(frame);
    backend->Draw(frame);
    // The pixels are read before the swap, since the back buffer's content is undefined after it.
    // The step loop has already set `done`, so this frame shows the state after the last step.
    if (done && !options.screenshot.empty() && !SaveScreenshot(*backend, options.screenshot))
      screenshotFailed = 1;
    window->Swap();

    // Without vsync (or while hidden) nothing paces the loop: give the time back.
    auto spent = std::chrono::duration<double>(Clock::now() - now).count();
    // `spent` includes the swap, so a 16 ms wait for vsync leaves nothing to sleep, while a pass
    // that took 1 ms sleeps about 3.2 ms more.
    if (spent < kShortestFrame)
      std::this_thread::sleep_for(std::chrono::duration<double>(kShortestFrame - spent));
  }
  int exitCode = FinishRun(device, options, frames);
  // A failed screenshot decides the status only when the run itself ended with 0.
  return exitCode != 0 ? exitCode : screenshotFailed;
}

}  // namespace tamo::app
