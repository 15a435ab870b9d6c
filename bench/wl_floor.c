/* orbel_wl_floor: the least a Wayland program does to show a window of the demo's size (292 x 126,
 * the form's face colour) with the compositor's title bar: one xdg_toplevel, one wl_shm buffer
 * committed after the first configure. It ends when its window is closed. The floor the
 * demo's start-up is measured against. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

/* A single registry roundtrip fills the file-scope pointers, main then paints one shared-memory
   buffer and builds the window, and the buffer reaches the screen from the configure callback
   rather than from main. That callback reads surface and buffer, so both must be set before main's
   bare commit. Afterwards the dispatch loop drives everything until the close callback sets closed
   or the connection fails. */
enum { kWidth = 292, kHeight = 126 };

static struct wl_compositor *compositor;
static struct wl_shm *shm;
static struct xdg_wm_base *wm_base;
static struct zxdg_decoration_manager_v1 *decorations;
static struct wl_surface *surface;
static struct wl_buffer *buffer;
static int closed;

static void ping(void *data, struct xdg_wm_base *base, uint32_t serial) { (void)data, xdg_wm_base_pong(base, serial); }
static const struct xdg_wm_base_listener wm_base_listener = {ping};

/* Interfaces that match no branch are skipped, and a pointer whose interface is not announced
   stays null, which main tests afterwards. */
static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface, uint32_t version) {
    (void)data, (void)version;
    /* Version 4 is the first whose surfaces accept wl_surface_damage_buffer, which configure
       calls. */
    if (!strcmp(interface, wl_compositor_interface.name)) compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    else if (!strcmp(interface, wl_shm_interface.name)) shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (!strcmp(interface, xdg_wm_base_interface.name)) {
        wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
    } else if (!strcmp(interface, zxdg_decoration_manager_v1_interface.name))
        decorations = wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1);
}
static void global_remove(void *data, struct wl_registry *registry, uint32_t name) { (void)data, (void)registry, (void)name; }

static void configure(void *data, struct xdg_surface *xdg, uint32_t serial) {
    (void)data;
    /* The acknowledgement must come before the commit that answers this configure. Later
       configures attach the same buffer again, as its pixels never change. */
    xdg_surface_ack_configure(xdg, serial);
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, kWidth, kHeight);
    wl_surface_commit(surface);
}
static const struct xdg_surface_listener surface_listener = {configure};

static void toplevel_configure(void *data, struct xdg_toplevel *t, int32_t w, int32_t h, struct wl_array *s) {
    (void)data, (void)t, (void)w, (void)h, (void)s;
}
static void toplevel_close(void *data, struct xdg_toplevel *t) { (void)data, (void)t, closed = 1; }
static const struct xdg_toplevel_listener toplevel_listener = {toplevel_configure, toplevel_close};

int main(void) {
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) return 2;
    static const struct wl_registry_listener listener = {global, global_remove};
    wl_registry_add_listener(wl_display_get_registry(display), &listener, NULL);
    /* Blocks until the announcements of the globals have been handled; without it the pointers
       tested next would still be null. */
    wl_display_roundtrip(display);
    if (!compositor || !shm || !wm_base) return 2;

    /* 292 * 4 = 1168 bytes a row, and 1168 * 126 = 147168 bytes in all. */
    const int stride = kWidth * 4, size = stride * kHeight;
    const int fd = memfd_create("orbel-wl-floor", MFD_CLOEXEC);
    /* A new memfd is empty, so it needs its length before the mapping is written to. */
    if (fd < 0 || ftruncate(fd, size) != 0) return 2;
    uint32_t *pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return 2;
    for (int i = 0; i < kWidth * kHeight; i++) pixels[i] = 0xFFF0F0F0u;  /* clBtnFace */
    struct wl_shm_pool *pool = wl_shm_create_pool(shm, fd, size);
    buffer = wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, stride, WL_SHM_FORMAT_XRGB8888);
    /* The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when
       queuing the request, so both can go now. */
    wl_shm_pool_destroy(pool);
    close(fd);

    surface = wl_compositor_create_surface(compositor);
    struct xdg_surface *xdg = xdg_wm_base_get_xdg_surface(wm_base, surface);
    xdg_surface_add_listener(xdg, &surface_listener, NULL);
    struct xdg_toplevel *toplevel = xdg_surface_get_toplevel(xdg);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, NULL);
    xdg_toplevel_set_title(toplevel, "Wayland floor");
    xdg_toplevel_set_app_id(toplevel, "orbel-wl-floor");
    /* Equal minimum and maximum fix the size, which lets toplevel_configure ignore the suggested
       one. */
    xdg_toplevel_set_min_size(toplevel, kWidth, kHeight);
    xdg_toplevel_set_max_size(toplevel, kWidth, kHeight);
    /* Optional: without the manager the window is still shown, with no decoration mode requested. */
    if (decorations)
        zxdg_toplevel_decoration_v1_set_mode(zxdg_decoration_manager_v1_get_toplevel_decoration(decorations, toplevel),
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    /* Commits with no buffer attached: this asks for the first configure, before which xdg-shell
       forbids attaching one. */
    wl_surface_commit(surface);
    while (!closed && wl_display_dispatch(display) >= 0) {}
    wl_display_disconnect(display);
    return 0;
}
