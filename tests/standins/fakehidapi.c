/*
 * A stand-in for hidapi, loaded with LD_PRELOAD, so that the program's
 * hidapi transport runs unmodified against an adapter a test makes up.
 *
 * VELTRIX_FAKE_HID names a folder holding the control file "hid", read
 * again at every call, one word and its arguments a line:
 *   device VID PID INTERFACE NAME   a HID interface, listed in file order
 *                                   (ids in hex); the adapter is the one
 *                                   with vendor 292b
 *   refuse                          the adapter refuses writes (status 2)
 *   silent                          the adapter answers nothing
 *   locked                          the adapter is listed but cannot be
 *                                   opened (EACCES), as a hidraw node this
 *                                   user was not given
 *   delay MS                        each answer takes MS milliseconds (a
 *                                   slow interrupt endpoint)
 * A test unplugs the adapter by writing the file without its line; an open
 * handle then fails. The boot request ("S16263049") takes the adapter's line
 * out of the file, as the adapter leaves HID mode, and adds a line to the
 * file "booted". The adapter keeps its 256 registers in this process,
 * starting at zero.
 */

#define _GNU_SOURCE
#include <hidapi/hidapi.h>

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <wchar.h>

#define LINE 512
#define REPORT 11
#define ADAPTER_VENDOR 0x292b

struct hid_device_ {
    unsigned short vendor_id;
    unsigned short product_id;
    int nonblocking;
    int has_reply;
    unsigned char reply[REPORT];
};

static uint32_t registers[256];

struct control {
    int refuse;
    int silent;
    int locked;
    int delay_ms;
};

static const char *fake_dir(void)
{
    const char *dir = getenv("VELTRIX_FAKE_HID");
    return dir && *dir ? dir : NULL;
}

static FILE *open_control(const char *mode)
{
    const char *dir = fake_dir();
    if (!dir)
        return NULL;
    char path[LINE];
    snprintf(path, sizeof path, "%s/hid", dir);
    return fopen(path, mode);
}

static void read_flags(struct control *control)
{
    memset(control, 0, sizeof *control);
    FILE *file = open_control("re");
    if (!file)
        return;
    char line[LINE];
    while (fgets(line, sizeof line, file)) {
        if (strncmp(line, "refuse", 6) == 0)
            control->refuse = 1;
        else if (strncmp(line, "silent", 6) == 0)
            control->silent = 1;
        else if (strncmp(line, "locked", 6) == 0)
            control->locked = 1;
        else if (sscanf(line, "delay %d", &control->delay_ms) == 1)
            continue;
    }
    fclose(file);
}

/* Whether a device with these ids is listed now. */
static int is_listed(unsigned short vendor, unsigned short product)
{
    FILE *file = open_control("re");
    if (!file)
        return 0;
    char line[LINE];
    int found = 0;
    while (!found && fgets(line, sizeof line, file)) {
        unsigned int v, p;
        if (sscanf(line, "device %x %x", &v, &p) == 2 && v == vendor && p == product)
            found = 1;
    }
    fclose(file);
    return found;
}

static wchar_t *wide(const char *text)
{
    const size_t length = strlen(text);
    wchar_t *out = calloc(length + 1, sizeof *out);
    if (out)
        for (size_t i = 0; i < length; ++i)
            out[i] = (wchar_t)(unsigned char)text[i];
    return out;
}

/* The adapter leaves HID mode: its line goes, and "booted" says so. */
static void leave_hid_mode(void)
{
    const char *dir = fake_dir();
    FILE *in = open_control("re");
    if (!dir || !in)
        return;
    char path[LINE], temp[LINE];
    snprintf(path, sizeof path, "%s/hid", dir);
    snprintf(temp, sizeof temp, "%s/hid.%d", dir, (int)getpid());
    FILE *out = fopen(temp, "we");
    if (out) {
        char line[LINE];
        while (fgets(line, sizeof line, in)) {
            unsigned int v, p;
            if (sscanf(line, "device %x %x", &v, &p) == 2 && v == ADAPTER_VENDOR)
                continue;
            fputs(line, out);
        }
        fclose(out);
        rename(temp, path);
    }
    fclose(in);
    snprintf(path, sizeof path, "%s/booted", dir);
    FILE *booted = fopen(path, "ae");
    if (booted) {
        fputs("boot\n", booted);
        fclose(booted);
    }
}

int hid_init(void)
{
    return 0;
}

int hid_exit(void)
{
    return 0;
}

struct hid_device_info *hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    FILE *file = open_control("re");
    if (!file)
        return NULL;
    struct hid_device_info *first = NULL;
    struct hid_device_info **tail = &first;
    char line[LINE];
    int index = 0;
    while (fgets(line, sizeof line, file)) {
        unsigned int v, p;
        int interface;
        char name[LINE];
        if (sscanf(line, "device %x %x %d %255s", &v, &p, &interface, name) != 4)
            continue;
        if ((vendor_id && v != vendor_id) || (product_id && p != product_id))
            continue;
        struct hid_device_info *info = calloc(1, sizeof *info);
        if (!info)
            break;
        char path[64];
        snprintf(path, sizeof path, "/dev/hidraw%d", index++);
        info->path = strdup(path);
        info->vendor_id = (unsigned short)v;
        info->product_id = (unsigned short)p;
        info->serial_number = wide("0001");
        info->manufacturer_string = wide(v == ADAPTER_VENDOR ? "Veltrix" : "Other");
        info->product_string = wide(name);
        info->interface_number = interface;
        info->bus_type = HID_API_BUS_USB;
        *tail = info;
        tail = &info->next;
    }
    fclose(file);
    return first;
}

void hid_free_enumeration(struct hid_device_info *devices)
{
    while (devices) {
        struct hid_device_info *next = devices->next;
        free(devices->path);
        free(devices->serial_number);
        free(devices->manufacturer_string);
        free(devices->product_string);
        free(devices);
        devices = next;
    }
}

hid_device *hid_open(unsigned short vendor_id, unsigned short product_id, const wchar_t *serial)
{
    (void)serial;
    if (vendor_id != ADAPTER_VENDOR || !is_listed(vendor_id, product_id))
        return NULL;
    struct control control;
    read_flags(&control);
    if (control.locked) {
        errno = EACCES;
        return NULL;
    }
    hid_device *device = calloc(1, sizeof *device);
    if (device) {
        device->vendor_id = vendor_id;
        device->product_id = product_id;
    }
    return device;
}

hid_device *hid_open_path(const char *path)
{
    (void)path;
    return NULL;
}

void hid_close(hid_device *device)
{
    free(device);
}

int hid_set_nonblocking(hid_device *device, int nonblock)
{
    if (!device)
        return -1;
    device->nonblocking = nonblock;
    return 0;
}

static uint32_t little_endian(const unsigned char *bytes)
{
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16)
        | ((uint32_t)bytes[3] << 24);
}

int hid_write(hid_device *device, const unsigned char *data, size_t length)
{
    if (!device || !is_listed(device->vendor_id, device->product_id))
        return -1;
    if (length == 9 && memcmp(data, "S16263049", 9) == 0) {
        leave_hid_mode();
        return 9;
    }
    if (length != REPORT || data[0] != 0x4B)
        return (int)length;
    struct control control;
    read_flags(&control);
    const uint32_t item = little_endian(data + 1);
    const unsigned char command = data[5];
    const uint32_t value = little_endian(data + 7);
    memcpy(device->reply, data, REPORT);
    device->has_reply = !control.silent;
    if (item > 255)
        return (int)length;
    switch (command) {
    case 0x21:
        device->reply[7] = (unsigned char)(registers[item]);
        device->reply[8] = (unsigned char)(registers[item] >> 8);
        device->reply[9] = (unsigned char)(registers[item] >> 16);
        device->reply[10] = (unsigned char)(registers[item] >> 24);
        break;
    case 0x31:
        if (control.refuse) {
            device->reply[7] = 2;
        } else {
            registers[item] = value;
            device->reply[7] = 3;
        }
        break;
    default:
        device->reply[7] = 3;
        break;
    }
    return (int)length;
}

int hid_read_timeout(hid_device *device, unsigned char *data, size_t length, int milliseconds)
{
    if (!device)
        return -1;
    if (device->has_reply) {
        struct control control;
        read_flags(&control);
        if (control.delay_ms > 0) {
            const struct timespec delay
                = { control.delay_ms / 1000, (long)(control.delay_ms % 1000) * 1000 * 1000 };
            nanosleep(&delay, NULL);
        }
        const size_t n = length < REPORT ? length : REPORT;
        memcpy(data, device->reply, n);
        device->has_reply = 0;
        return (int)n;
    }
    /* Nothing will come: wait out the time-out in slices, noticing an unplug. */
    if (milliseconds < 0)
        milliseconds = 2000;
    for (int waited = 0; waited < milliseconds; waited += 10) {
        if (!is_listed(device->vendor_id, device->product_id))
            return -1;
        const struct timespec slice = { 0, 10 * 1000 * 1000 };
        nanosleep(&slice, NULL);
    }
    return 0;
}

int hid_read(hid_device *device, unsigned char *data, size_t length)
{
    return hid_read_timeout(device, data, length, device && device->nonblocking ? 0 : -1);
}

int hid_send_feature_report(hid_device *device, const unsigned char *data, size_t length)
{
    (void)device, (void)data, (void)length;
    return -1;
}

int hid_get_feature_report(hid_device *device, unsigned char *data, size_t length)
{
    (void)device, (void)data, (void)length;
    return -1;
}

int hid_get_input_report(hid_device *device, unsigned char *data, size_t length)
{
    (void)device, (void)data, (void)length;
    return -1;
}

static int copy_string(wchar_t *string, size_t maxlen, const char *text)
{
    if (!string || maxlen == 0)
        return -1;
    size_t i = 0;
    for (; text[i] && i + 1 < maxlen; ++i)
        string[i] = (wchar_t)(unsigned char)text[i];
    string[i] = 0;
    return 0;
}

int hid_get_manufacturer_string(hid_device *device, wchar_t *string, size_t maxlen)
{
    return device ? copy_string(string, maxlen, "Veltrix") : -1;
}

int hid_get_product_string(hid_device *device, wchar_t *string, size_t maxlen)
{
    return device ? copy_string(string, maxlen, "Adapter") : -1;
}

int hid_get_serial_number_string(hid_device *device, wchar_t *string, size_t maxlen)
{
    return device ? copy_string(string, maxlen, "0001") : -1;
}

int hid_get_indexed_string(hid_device *device, int index, wchar_t *string, size_t maxlen)
{
    (void)index;
    return device ? copy_string(string, maxlen, "") : -1;
}

const wchar_t *hid_error(hid_device *device)
{
    (void)device;
    return L"stand-in";
}
