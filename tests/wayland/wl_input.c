/* orbel-wl-input: a virtual pointer and keyboard on a wlroots compositor for the Wayland tests.
 *
 * A headless compositor has no input devices, so its seat offers no pointer and no keyboard and
 * clients bind neither. This program creates one virtual pointer and one virtual keyboard (a
 * "us" keymap) when it starts and holds them until it ends, so the seat has both for the whole
 * test. It reads one command per line on standard input and answers each on standard output with
 * "ok" or "fail <why>" once the compositor has handled it (a round trip):
 *
 *   extent W H      the layout's logical size, which absolute motion maps onto
 *   move X Y        the pointer to (X, Y) of the layout
 *   down B | up B | click B     B: left, right or middle
 *   key KEYS        keysym names joined by '+': space, Tab, shift+Tab, ctrl+plus, Right
 *   type TEXT       ASCII text
 *   press KEY | release KEY    one key held down, and let go
 *
 * It prints "ready" when the devices exist. */
#define _GNU_SOURCE
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-unstable-v1-client.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"

static struct wl_display *display;
static struct wl_seat *seat;
static struct zwlr_virtual_pointer_manager_v1 *pointer_manager;
static struct zwp_virtual_keyboard_manager_v1 *keyboard_manager;
static struct zwlr_virtual_pointer_v1 *pointer;
static struct zwp_virtual_keyboard_v1 *keyboard;
static struct xkb_keymap *keymap;
static struct xkb_state *state;
static unsigned extent_w = 800, extent_h = 600;

static uint32_t now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface, uint32_t version) {
    (void)data, (void)version;
    if (!strcmp(interface, wl_seat_interface.name) && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (!strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name))
        pointer_manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (!strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name))
        keyboard_manager = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
}
static void global_remove(void *data, struct wl_registry *registry, uint32_t name) { (void)data, (void)registry, (void)name; }

/* One key event; the modifiers follow the key as the state now has them. */
static void key_event(xkb_keycode_t code, int down) {
    zwp_virtual_keyboard_v1_key(keyboard, now_ms(), code - 8, down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    xkb_state_update_key(state, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    zwp_virtual_keyboard_v1_modifiers(keyboard, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                                      xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                                      xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
                                      xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
}

/* The keycode and shift level (0 or 1) that type sym on the first layout; 0 when none does. */
static xkb_keycode_t code_of(xkb_keysym_t sym, int *level) {
    for (int lv = 0; lv < 2; lv++)
        for (xkb_keycode_t k = xkb_keymap_min_keycode(keymap); k <= xkb_keymap_max_keycode(keymap); k++) {
            const xkb_keysym_t *syms;
            int n = xkb_keymap_key_get_syms_by_level(keymap, k, 0, lv, &syms);
            for (int i = 0; i < n; i++)
                if (syms[i] == sym) {
                    *level = lv;
                    return k;
                }
        }
    return 0;
}

static xkb_keysym_t sym_of(const char *name) {
    static const struct { const char *alias, *name; } aliases[] = {
        {"ctrl", "Control_L"}, {"control", "Control_L"}, {"shift", "Shift_L"}, {"alt", "Alt_L"}, {"super", "Super_L"}};
    for (size_t i = 0; i < sizeof aliases / sizeof *aliases; i++)
        if (!strcasecmp(name, aliases[i].alias)) name = aliases[i].name;
    xkb_keysym_t sym = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
    return sym != XKB_KEY_NoSymbol ? sym : xkb_keysym_from_name(name, XKB_KEYSYM_CASE_INSENSITIVE);
}

/* Presses the keys of combo in order and releases them in reverse order. */
static const char *do_key(char *combo) {
    xkb_keycode_t held[8];
    int count = 0, level;
    for (char *save = NULL, *name = strtok_r(combo, "+", &save); name; name = strtok_r(NULL, "+", &save)) {
        const xkb_keycode_t code = code_of(sym_of(name), &level);
        if (!code || count == 8) return "unknown key";
        held[count++] = code;
    }
    for (int i = 0; i < count; i++) key_event(held[i], 1);
    while (count > 0) key_event(held[--count], 0);
    return NULL;
}

static const char *do_type(const char *text) {
    const xkb_keycode_t shift = code_of(XKB_KEY_Shift_L, &(int){0});
    for (const char *c = text; *c; c++) {
        int level;
        const xkb_keycode_t code = code_of(xkb_utf32_to_keysym((unsigned char)*c), &level);
        if (!code) return "a character the keymap cannot type";
        if (level) key_event(shift, 1);
        key_event(code, 1);
        key_event(code, 0);
        if (level) key_event(shift, 0);
        wl_display_roundtrip(display);
    }
    return NULL;
}

static uint32_t button_of(const char *name) {
    if (!strcmp(name, "right")) return BTN_RIGHT;
    if (!strcmp(name, "middle")) return BTN_MIDDLE;
    return BTN_LEFT;
}

static void button(uint32_t code, int down) {
    zwlr_virtual_pointer_v1_button(pointer, now_ms(), code, down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer);
}

static const char *run(char *line) {
    char command[16] = "", rest[256] = "";
    double x, y;
    if (sscanf(line, "%15s %255[^\n]", command, rest) < 1) return "empty command";
    if (!strcmp(command, "extent")) return sscanf(rest, "%u %u", &extent_w, &extent_h) == 2 ? NULL : "extent W H";
    if (!strcmp(command, "move")) {
        if (sscanf(rest, "%lf %lf", &x, &y) != 2 || x < 0 || y < 0) return "move X Y";
        zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)(x + 0.5), (uint32_t)(y + 0.5), extent_w, extent_h);
        zwlr_virtual_pointer_v1_frame(pointer);
        return NULL;
    }
    if (!strcmp(command, "down") || !strcmp(command, "up")) {
        button(button_of(rest), command[0] == 'd');
        return NULL;
    }
    if (!strcmp(command, "click")) {
        button(button_of(rest), 1);
        wl_display_roundtrip(display);
        button(button_of(rest), 0);
        return NULL;
    }
    if (!strcmp(command, "key")) return do_key(rest);
    if (!strcmp(command, "type")) return do_type(rest);
    if (!strcmp(command, "press") || !strcmp(command, "release")) {
        int level;
        const xkb_keycode_t code = code_of(sym_of(rest), &level);
        if (!code) return "unknown key";
        key_event(code, command[0] == 'p');
        return NULL;
    }
    return "unknown command";
}

int main(void) {
    display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "orbel-wl-input: cannot connect to the compositor\n");
        return 2;
    }
    static const struct wl_registry_listener listener = {global, global_remove};
    wl_registry_add_listener(wl_display_get_registry(display), &listener, NULL);
    wl_display_roundtrip(display);
    if (!seat || !pointer_manager || !keyboard_manager) {
        fprintf(stderr, "orbel-wl-input: the compositor offers no seat or no virtual input\n");
        return 2;
    }
    pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointer_manager, seat);
    keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboard_manager, seat);
    struct xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const struct xkb_rule_names names = {.layout = "us"};
    keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        fprintf(stderr, "orbel-wl-input: no keymap\n");
        return 2;
    }
    state = xkb_state_new(keymap);
    char *text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    const size_t size = strlen(text) + 1;
    const int fd = memfd_create("orbel-wl-input-keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != (ssize_t)size) {
        perror("orbel-wl-input: keymap");
        return 2;
    }
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
    wl_display_roundtrip(display);
    close(fd);
    free(text);
    printf("ready\n");
    fflush(stdout);

    char line[512];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\n")] = 0;
        const char *failure = run(line);
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "orbel-wl-input: the compositor closed the connection\n");
            return 3;
        }
        if (failure) printf("fail %s: %s\n", failure, line);
        else printf("ok\n");
        fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwp_virtual_keyboard_v1_destroy(keyboard);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
