// Game controllers as PC keys, and the virtual controller of the tests.
#include "platform/sdl/controllers.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "platform/host/host_internal.h"
#include "platform/host/keyscript.h"
#include "platform/pc/machine.h"

namespace host::sdl {

namespace {

// SDL's buttons as the inputs of pad.h, the mapping every window backend shares.
std::optional<PadInput> pad_input(int button) {
    // Shoulder buttons, stick clicks and the guide button fall to the default and give nothing, so
    // handle drops their events.
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadInput::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadInput::DpadRight;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadInput::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadInput::DpadDown;
        case SDL_CONTROLLER_BUTTON_A:
            return PadInput::South;
        case SDL_CONTROLLER_BUTTON_B:
            return PadInput::East;
        case SDL_CONTROLLER_BUTTON_X:
            return PadInput::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadInput::North;
        case SDL_CONTROLLER_BUTTON_START:
            return PadInput::Start;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadInput::Back;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Closes the controllers still plugged in; handle closes the others as they go. This must run
// while SDL is still up, since shutting SDL down frees its controllers.
Controllers::~Controllers() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void Controllers::handle(const SDL_Event& event, std::vector<InputEvent>& events) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // In an added event, which is a device index, the number SDL opens by. In the removed,
            // button and axis events it is the instance id, which stays with a controller as long
            // as it is plugged in. The map and the pressed keys therefore go by instance id.
            if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
                const SDL_JoystickID id =
                    SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                // SDL counts how often a controller is opened, and opening one twice gives the
                // same handle. Closing it here gives back only the extra count, so the map keeps
                // one open per entry.
                if (pads_.contains(id)) {
                    SDL_GameControllerClose(pad);
                } else {
                    pads_[id] = pad;
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto found = pads_.find(event.cdevice.which); found != pads_.end()) {
                // The keys this controller holds are released first, because no button-up will
                // come from it any more and the program would see them held down. The erase comes
                // last, as both calls above it read the entry.
                keys_.release_all(found->first, events);
                SDL_GameControllerClose(found->second);
                pads_.erase(found);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto input = pad_input(event.cbutton.button))
                keys_.set(event.cbutton.which, *input, event.type == SDL_CONTROLLERBUTTONDOWN,
                          events);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // Only the left stick counts; the right stick and the triggers are ignored. The flag
            // tells keys_ whether the value is for the vertical axis.
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
                event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                keys_.stick(event.caxis.which, event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY,
                            event.caxis.value, events);
            break;
        default:
            break;
    }
}

// A null result has two meanings: with error untouched no virtual controller was asked for, with
// error set the text was malformed or the controller could not be made. Parsing stops at the first
// bad event.
std::unique_ptr<VirtualPad> VirtualPad::from_environment(std::string& error) {
    const char* text = std::getenv(kVariable);
    if (text == nullptr || *text == '\0') return nullptr;
    std::unique_ptr<VirtualPad> pad(new VirtualPad);
    std::string spec(text);
    for (char& c : spec)
        if (c == ';') c = '\n';
    std::istringstream lines(spec);
    std::string line;
    bool plugged_later = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        Event event;
        std::string name, value;
        // An empty piece, such as the one between two separators, has no refresh number and is
        // passed over without an error.
        if (!(words >> event.when)) continue;
        words >> name >> value;
        if (name == "plug" || name == "unplug") {
            event.kind = name == "plug" ? Kind::Plug : Kind::Unplug;
            plugged_later = plugged_later || event.kind == Kind::Plug;
        } else if (auto button = SDL_GameControllerGetButtonFromString(name.c_str());
                   button != SDL_CONTROLLER_BUTTON_INVALID && (value == "down" || value == "up")) {
            event.kind = Kind::Button;
            event.button = button;
            event.value = value == "down" ? 1 : 0;
        } else if (auto axis = SDL_GameControllerGetAxisFromString(name.c_str());
                   axis != SDL_CONTROLLER_AXIS_INVALID && !value.empty()) {
            event.kind = Kind::Axis;
            event.axis = axis;
            event.value = std::atoi(value.c_str());
        } else {
            error = std::string(kVariable) + ": \"" + line + "\" is no <refresh> <input> <state>";
            return nullptr;
        }
        pad->events_.push_back(event);
    }
    // One plug anywhere in the text leaves the controller out at the start. "60 a down" plugs it
    // in here, while "60 plug;90 a down" waits for refresh 60.
    if (!plugged_later && !pad->plug(error)) return nullptr;
    return pad;
}

// Does nothing when the controller is already in, so a repeated plug is harmless. On failure error
// holds SDL's reason and nothing stays attached.
bool VirtualPad::plug(std::string& error) {
    if (joystick_ != nullptr) return true;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // at_refresh uses SDL's controller button and axis values directly as joystick numbers, so the
    // device has to have as many of both as those enums.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "zanto test controller";
    device_ = SDL_JoystickAttachVirtualEx(&desc);
    if (device_ >= 0) joystick_ = SDL_JoystickOpen(device_);
    if (joystick_ == nullptr) {
        error = std::string(kVariable) + ": " + SDL_GetError();
        // The device may have been attached before opening it failed; this detaches it again.
        unplug();
        return false;
    }
    return true;
}

// Closes the joystick before detaching its device, and resets both fields so that a second call,
// such as the destructor's, finds nothing to do.
void VirtualPad::unplug() {
    if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
    if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
    joystick_ = nullptr;
    device_ = -1;
}

VirtualPad::~VirtualPad() {
    unplug();
}

// next_ only moves forward and stops at the first event not yet due, so events run in the order of
// the text. With refreshes 10 and then 5, the second waits for 10 as well. When count jumps, all
// events passed over are carried out in this one call.
void VirtualPad::at_refresh(std::uint32_t count) {
    for (; next_ < events_.size() && events_[next_].when <= count; ++next_) {
        const Event& event = events_[next_];
        std::string error;
        if (event.kind == Kind::Plug) {
            if (!plug(error)) detail::message(error);
        } else if (event.kind == Kind::Unplug) {
            unplug();
        } else if (joystick_ == nullptr) {
            // An input for an absent controller is dropped, not kept for a later plug: the
            // continue still advances next_.
            continue;
        } else if (event.kind == Kind::Button) {
            // This only stores the state. SDL applies it at its next joystick update and then
            // reports it as it would a real controller's.
            SDL_JoystickSetVirtualButton(joystick_, event.button, static_cast<Uint8>(event.value));
        } else {
            // Clamped before the cast, which would otherwise wrap: 40000 would become -25536, the
            // stick pushed the opposite way.
            SDL_JoystickSetVirtualAxis(joystick_, event.axis,
                                       static_cast<Sint16>(std::clamp(event.value, -32768, 32767)));
        }
    }
}

}  // namespace host::sdl
