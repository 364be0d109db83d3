// Game controllers as PC keys, and the virtual controller of the tests.
#include "platform/sdl/controllers.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/host/host_internal.h"
#include "platform/host/keyscript.h"
#include "platform/pc/machine.h"
#include "platform/pc/scan_codes.h"

namespace host::sdl {

namespace {

constexpr int kStick = 1000;  // inputs kStick + 0..3: the left stick left, right, up, down
// A stick counts as pushed beyond the first, and as let go only back within the second, so
// that a stick held near the edge does not chatter.
constexpr int kPushed = 16000, kLetGo = 8000;

int key_of(int input) {
    switch (input) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        case kStick + 0:
            return scan::kLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        case kStick + 1:
            return scan::kRight;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
        case kStick + 2:
            return scan::kUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        case kStick + 3:
            return scan::kDown;
        case SDL_CONTROLLER_BUTTON_A:
            return scan::kAlt;
        case SDL_CONTROLLER_BUTTON_X:
        case SDL_CONTROLLER_BUTTON_B:
            return scan::kCtrl;
        case SDL_CONTROLLER_BUTTON_START:
            return scan::kEnter;
        case SDL_CONTROLLER_BUTTON_BACK:
            return scan::kEsc;
        default:
            return 0;
    }
}

}  // namespace

Controllers::~Controllers() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void Controllers::handle(const SDL_Event& event, std::vector<InputEvent>& events) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
                const SDL_JoystickID id =
                    SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                if (pads_.contains(id)) {
                    SDL_GameControllerClose(pad);
                } else {
                    pads_[id] = pad;
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto found = pads_.find(event.cdevice.which); found != pads_.end()) {
                release_all(found->first, events);
                SDL_GameControllerClose(found->second);
                pads_.erase(found);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            set_input(event.cbutton.which, event.cbutton.button,
                      event.type == SDL_CONTROLLERBUTTONDOWN, events);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            const int value = event.caxis.value;
            int negative = 0;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                negative = kStick + 0;
            } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                negative = kStick + 2;
            } else {
                break;
            }
            for (int side : {0, 1}) {
                const int input = negative + side;
                const int along = side == 0 ? -value : value;
                if (along > kPushed) {
                    set_input(event.caxis.which, input, true, events);
                } else if (along < kLetGo) {
                    set_input(event.caxis.which, input, false, events);
                }
            }
            break;
        }
        default:
            break;
    }
}

void Controllers::set_input(SDL_JoystickID pad, int input, bool held,
                            std::vector<InputEvent>& events) {
    const int key = key_of(input);
    if (key == 0) return;
    const auto entry = std::pair(pad, input);
    if (held == held_.contains(entry)) return;
    int& holders = holders_[key];
    if (held) {
        held_.insert(entry);
        if (++holders == 1) events.push_back({InputEvent::Kind::Key, true, key});
    } else {
        held_.erase(entry);
        if (--holders == 0) events.push_back({InputEvent::Kind::Key, false, key});
    }
}

void Controllers::release_all(SDL_JoystickID pad, std::vector<InputEvent>& events) {
    std::vector<int> inputs;
    for (const auto& [id, input] : held_)
        if (id == pad) inputs.push_back(input);
    for (int input : inputs) set_input(pad, input, false, events);
}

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
    if (!plugged_later && !pad->plug(error)) return nullptr;
    return pad;
}

bool VirtualPad::plug(std::string& error) {
    if (joystick_ != nullptr) return true;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "zanto test controller";
    device_ = SDL_JoystickAttachVirtualEx(&desc);
    if (device_ >= 0) joystick_ = SDL_JoystickOpen(device_);
    if (joystick_ == nullptr) {
        error = std::string(kVariable) + ": " + SDL_GetError();
        unplug();
        return false;
    }
    return true;
}

void VirtualPad::unplug() {
    if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
    if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
    joystick_ = nullptr;
    device_ = -1;
}

VirtualPad::~VirtualPad() {
    unplug();
}

void VirtualPad::at_refresh(std::uint32_t count) {
    for (; next_ < events_.size() && events_[next_].when <= count; ++next_) {
        const Event& event = events_[next_];
        std::string error;
        if (event.kind == Kind::Plug) {
            if (!plug(error)) detail::message(error);
        } else if (event.kind == Kind::Unplug) {
            unplug();
        } else if (joystick_ == nullptr) {
            continue;
        } else if (event.kind == Kind::Button) {
            SDL_JoystickSetVirtualButton(joystick_, event.button, static_cast<Uint8>(event.value));
        } else {
            SDL_JoystickSetVirtualAxis(joystick_, event.axis,
                                       static_cast<Sint16>(std::clamp(event.value, -32768, 32767)));
        }
    }
}

}  // namespace host::sdl
