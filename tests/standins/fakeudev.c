/*
 * A stand-in for libudev, loaded with LD_PRELOAD, so that the program's own
 * udev notifier and QtSerialPort's port enumeration run unmodified against
 * devices a test makes up.
 *
 * VELTRIX_FAKE_UDEV names a folder holding:
 *   ports   one serial port a line: "SYSNAME DEVNODE VID PID" (ids in hex);
 *           read again at every enumeration, so a test adds and removes
 *           ports by rewriting it. The device node may be a link to a
 *           pseudo-terminal.
 *   events  a FIFO the monitor reads: one event a line,
 *           "ACTION SUBSYSTEM DEVTYPE DEVNODE" ("-" for none), e.g.
 *           "add tty - /tmp/x/dev/ttyACM0" or "remove usb usb_device -".
 * Without the variable nothing is listed and no monitor can be made, as on
 * a system without udev. Enumerations of other subsystems list nothing.
 */

#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* FIELD sizes every fixed string buffer here; the %255s conversions used with it leave room for
   the terminating zero in a 256-byte field. */
#define FIELD 256

/* Holds only a reference count: udev_new starts it at 1 and udev_unref frees the object when it
   reaches zero. */
struct udev {
    int refs;
};

/* Singly linked in file order; name holds a made-up syspath built by append_port, and the entry
   has no value. */
struct udev_list_entry {
    struct udev_list_entry *next;
    char name[FIELD];
};

/* subsystem keeps only the last match given, and entries is rebuilt by each scan and freed
   together with the enumerator. */
struct udev_enumerate {
    int refs;
    struct udev *udev;
    char subsystem[FIELD];
    struct udev_list_entry *entries;
};

/* An empty string field means the value is unset, which the getters report as NULL; vendor_id and
   model_id hold at most four characters. */
struct udev_device {
    int refs;
    struct udev *udev;
    char subsystem[FIELD];
    char devtype[FIELD];
    char sysname[FIELD];
    char syspath[FIELD * 2];
    char devnode[FIELD];
    char action[FIELD];
    char driver[FIELD];
    char vendor_id[8];
    char model_id[8];
    struct udev_device *parent; /* owned by the child, as in libudev */
};

/* pending buffers bytes read from the FIFO until a newline arrives; used counts the valid bytes at
   the front of pending. */
struct udev_monitor {
    int refs;
    struct udev *udev;
    int fd;
    char pending[4096];
    size_t used;
};

/* An unset variable and an empty one are treated alike, so every caller sees "no udev" in both
   cases. */
static const char *fake_dir(void)
{
    const char *dir = getenv("VELTRIX_FAKE_UDEV");
    return dir && *dir ? dir : NULL;
}

/* "-" in an event line stands for an empty field; snprintf truncates to size and always terminates
   the copy. */
static void copy_field(char *to, const char *from, size_t size)
{
    if (strcmp(from, "-") == 0)
        from = "";
    snprintf(to, size, "%s", from);
}

/* Calls back for each port line; stops when the callback returns non-zero. */
static int each_port(int (*visit)(const char *sysname, const char *devnode, const char *vid,
                         const char *pid, void *context),
    void *context)
{
    /* Without the folder or its ports file nothing is visited and 0 is returned. Lines with fewer
       than four words are skipped. A non-zero return means a callback stopped the walk. */
    const char *dir = fake_dir();
    if (!dir)
        return 0;
    char path[FIELD * 2];
    snprintf(path, sizeof path, "%s/ports", dir);
    FILE *file = fopen(path, "re");
    if (!file)
        return 0;
    char line[FIELD * 4];
    int stopped = 0;
    while (!stopped && fgets(line, sizeof line, file)) {
        char sysname[FIELD], devnode[FIELD], vid[FIELD], pid[FIELD];
        if (sscanf(line, "%255s %255s %255s %255s", sysname, devnode, vid, pid) == 4)
            stopped = visit(sysname, devnode, vid, pid, context);
    }
    fclose(file);
    return stopped;
}

static struct udev_device *new_device(struct udev *udev)
{
    /* Zeroed, so every string field starts empty. refs starts at 1, so the first unref frees it. */
    struct udev_device *device = calloc(1, sizeof *device);
    if (device) {
        device->refs = 1;
        device->udev = udev;
    }
    return device;
}

struct udev *udev_new(void)
{
    struct udev *udev = calloc(1, sizeof *udev);
    if (udev)
        udev->refs = 1;
    return udev;
}

struct udev *udev_ref(struct udev *udev)
{
    if (udev)
        ++udev->refs;
    return udev;
}

/* Always returns NULL, so a caller can clear its pointer with the result. */
struct udev *udev_unref(struct udev *udev)
{
    if (udev && --udev->refs == 0)
        free(udev);
    return NULL;
}

/* Enumeration */

struct udev_enumerate *udev_enumerate_new(struct udev *udev)
{
    struct udev_enumerate *enumerate = calloc(1, sizeof *enumerate);
    if (enumerate) {
        enumerate->refs = 1;
        enumerate->udev = udev;
    }
    return enumerate;
}

static void free_entries(struct udev_list_entry *entry)
{
    while (entry) {
        struct udev_list_entry *next = entry->next;
        free(entry);
        entry = next;
    }
}

struct udev_enumerate *udev_enumerate_unref(struct udev_enumerate *enumerate)
{
    if (enumerate && --enumerate->refs == 0) {
        free_entries(enumerate->entries);
        free(enumerate);
    }
    return NULL;
}

/* A second call replaces the first subsystem instead of adding to it. */
int udev_enumerate_add_match_subsystem(struct udev_enumerate *enumerate, const char *subsystem)
{
    if (!enumerate || !subsystem)
        return -EINVAL;
    snprintf(enumerate->subsystem, sizeof enumerate->subsystem, "%s", subsystem);
    return 0;
}

/* Accepted and ignored: enumeration filters by subsystem alone. */
int udev_enumerate_add_match_property(
    struct udev_enumerate *enumerate, const char *p, const char *v)
{
    (void)enumerate, (void)p, (void)v;
    return 0;
}

int udev_enumerate_add_match_sysattr(struct udev_enumerate *enumerate, const char *a, const char *v)
{
    (void)enumerate, (void)a, (void)v;
    return 0;
}

/* context is the address of the tail pointer, so each entry is linked into the previous one's next
   and file order is kept. An allocation failure returns 1, which stops the walk with the list
   built so far. For example, the line "ttyACM0 /dev/ttyACM0 abcd 1234" yields
   "/sys/devices/fake/tty/ttyACM0". */
static int append_port(
    const char *sysname, const char *devnode, const char *vid, const char *pid, void *context)
{
    (void)devnode, (void)vid, (void)pid;
    struct udev_list_entry ***tail = context;
    struct udev_list_entry *entry = calloc(1, sizeof *entry);
    if (!entry)
        return 1;
    snprintf(entry->name, sizeof entry->name, "/sys/devices/fake/tty/%s", sysname);
    **tail = entry;
    *tail = &entry->next;
    return 0;
}

int udev_enumerate_scan_devices(struct udev_enumerate *enumerate)
{
    if (!enumerate)
        return -EINVAL;
    /* Old entries are dropped first, so a rescan reflects the ports file as it is now. */
    free_entries(enumerate->entries);
    enumerate->entries = NULL;
    /* Any other subsystem, including none set, gives an empty list and still reports success. */
    if (strcmp(enumerate->subsystem, "tty") != 0)
        return 0;
    struct udev_list_entry **tail = &enumerate->entries;
    each_port(append_port, &tail);
    return 0;
}

struct udev_list_entry *udev_enumerate_get_list_entry(struct udev_enumerate *enumerate)
{
    return enumerate ? enumerate->entries : NULL;
}

struct udev_list_entry *udev_list_entry_get_next(struct udev_list_entry *entry)
{
    return entry ? entry->next : NULL;
}

const char *udev_list_entry_get_name(struct udev_list_entry *entry)
{
    return entry ? entry->name : NULL;
}

const char *udev_list_entry_get_value(struct udev_list_entry *entry)
{
    (void)entry;
    return NULL;
}

/* Devices */

struct port_lookup {
    const char *sysname;
    struct udev_device *device;
};

/* Fills the device from the first line whose sysname matches, then returns 1 to stop the walk. The
   %.4s conversions cut ids to four characters, so "abcd12" becomes "abcd". */
static int find_port(
    const char *sysname, const char *devnode, const char *vid, const char *pid, void *context)
{
    struct port_lookup *lookup = context;
    if (strcmp(sysname, lookup->sysname) != 0)
        return 0;
    struct udev_device *device = lookup->device;
    snprintf(device->subsystem, sizeof device->subsystem, "tty");
    snprintf(device->sysname, sizeof device->sysname, "%s", sysname);
    snprintf(device->devnode, sizeof device->devnode, "%s", devnode);
    snprintf(device->vendor_id, sizeof device->vendor_id, "%.4s", vid);
    snprintf(device->model_id, sizeof device->model_id, "%.4s", pid);
    return 1;
}

/* Only paths built by append_port are recognised. The sysname after the prefix is looked up again
   in the ports file, so a port removed since the enumeration gives NULL. */
struct udev_device *udev_device_new_from_syspath(struct udev *udev, const char *syspath)
{
    const char *prefix = "/sys/devices/fake/tty/";
    if (!syspath || strncmp(syspath, prefix, strlen(prefix)) != 0)
        return NULL;
    struct udev_device *device = new_device(udev);
    if (!device)
        return NULL;
    struct port_lookup lookup = { syspath + strlen(prefix), device };
    if (!each_port(find_port, &lookup)) {
        /* A device that has just been created has no parent yet, so a plain free releases
           everything. */
        free(device);
        return NULL;
    }
    snprintf(device->syspath, sizeof device->syspath, "%s", syspath);
    return device;
}

/* Always NULL: devices can be found only by syspath. */
struct udev_device *udev_device_new_from_devnum(struct udev *udev, char type, dev_t devnum)
{
    (void)udev, (void)type, (void)devnum;
    return NULL;
}

struct udev_device *udev_device_new_from_subsystem_sysname(
    struct udev *udev, const char *subsystem, const char *sysname)
{
    (void)udev, (void)subsystem, (void)sysname;
    return NULL;
}

struct udev_device *udev_device_ref(struct udev_device *device)
{
    if (device)
        ++device->refs;
    return device;
}

struct udev_device *udev_device_unref(struct udev_device *device)
{
    /* The parent is freed with its child, so a pointer from udev_device_get_parent becomes invalid
       once the child's last reference goes. */
    if (device && --device->refs == 0) {
        if (device->parent)
            free(device->parent);
        free(device);
    }
    return NULL;
}

struct udev *udev_device_get_udev(struct udev_device *device)
{
    return device ? device->udev : NULL;
}

/* A tty port's parent is the USB interface that the CDC-ACM driver serves. */
struct udev_device *udev_device_get_parent(struct udev_device *device)
{
    if (!device || strcmp(device->subsystem, "tty") != 0)
        return NULL;
    if (!device->parent) {
        struct udev_device *parent = new_device(device->udev);
        if (!parent)
            return NULL;
        snprintf(parent->subsystem, sizeof parent->subsystem, "usb");
        snprintf(parent->devtype, sizeof parent->devtype, "usb_interface");
        snprintf(parent->driver, sizeof parent->driver, "cdc_acm");
        snprintf(parent->vendor_id, sizeof parent->vendor_id, "%s", device->vendor_id);
        snprintf(parent->model_id, sizeof parent->model_id, "%s", device->model_id);
        device->parent = parent;
    }
    return device->parent;
}

struct udev_device *udev_device_get_parent_with_subsystem_devtype(
    struct udev_device *device, const char *subsystem, const char *devtype)
{
    /* subsystem must match; a NULL devtype matches any devtype. */
    struct udev_device *parent = udev_device_get_parent(device);
    if (!parent || !subsystem || strcmp(parent->subsystem, subsystem) != 0)
        return NULL;
    if (devtype && strcmp(parent->devtype, devtype) != 0)
        return NULL;
    return parent;
}

/* Maps an empty field to NULL, which is how every getter below reports an unset value. */
static const char *text_or_null(const char *text)
{
    return text && *text ? text : NULL;
}

const char *udev_device_get_devnode(struct udev_device *d)
{
    return d ? text_or_null(d->devnode) : NULL;
}
const char *udev_device_get_sysname(struct udev_device *d)
{
    return d ? text_or_null(d->sysname) : NULL;
}
const char *udev_device_get_syspath(struct udev_device *d)
{
    return d ? text_or_null(d->syspath) : NULL;
}
const char *udev_device_get_subsystem(struct udev_device *d)
{
    return d ? text_or_null(d->subsystem) : NULL;
}
const char *udev_device_get_devtype(struct udev_device *d)
{
    return d ? text_or_null(d->devtype) : NULL;
}
const char *udev_device_get_action(struct udev_device *d)
{
    return d ? text_or_null(d->action) : NULL;
}
const char *udev_device_get_driver(struct udev_device *d)
{
    return d ? text_or_null(d->driver) : NULL;
}

/* The name properties are constant, but they are reported only for a device with a vendor id, that
   is, a port from the ports file or its parent. Devices from the monitor have no ids and get NULL. */
const char *udev_device_get_property_value(struct udev_device *device, const char *key)
{
    if (!device || !key)
        return NULL;
    if (strcmp(key, "ID_VENDOR_ID") == 0)
        return text_or_null(device->vendor_id);
    if (strcmp(key, "ID_MODEL_ID") == 0)
        return text_or_null(device->model_id);
    if (strcmp(key, "ID_MODEL") == 0 || strcmp(key, "ID_MODEL_FROM_DATABASE") == 0)
        return device->vendor_id[0] ? "Boot_loader" : NULL;
    if (strcmp(key, "ID_VENDOR") == 0 || strcmp(key, "ID_VENDOR_FROM_DATABASE") == 0)
        return device->vendor_id[0] ? "Veltrix" : NULL;
    if (strcmp(key, "ID_SERIAL_SHORT") == 0)
        return device->vendor_id[0] ? "0001" : NULL;
    return NULL;
}

/* No attribute is ever known. */
const char *udev_device_get_sysattr_value(struct udev_device *device, const char *attribute)
{
    (void)device, (void)attribute;
    return NULL;
}

/* Monitor */

struct udev_monitor *udev_monitor_new_from_netlink(struct udev *udev, const char *name)
{
    (void)name;
    const char *dir = fake_dir();
    /* Without the folder no monitor can be made, just as on a system without udev. */
    if (!dir)
        return NULL;
    char path[FIELD * 2];
    snprintf(path, sizeof path, "%s/events", dir);
    /* Read and write: the FIFO then never reports end of file when a
     * writer closes, and opening it never blocks. */
    const int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return NULL;
    struct udev_monitor *monitor = calloc(1, sizeof *monitor);
    /* The descriptor is closed on failure so that it is not left open. */
    if (!monitor) {
        close(fd);
        return NULL;
    }
    monitor->refs = 1;
    monitor->udev = udev;
    monitor->fd = fd;
    return monitor;
}

struct udev_monitor *udev_monitor_ref(struct udev_monitor *monitor)
{
    if (monitor)
        ++monitor->refs;
    return monitor;
}

struct udev_monitor *udev_monitor_unref(struct udev_monitor *monitor)
{
    if (monitor && --monitor->refs == 0) {
        close(monitor->fd);
        free(monitor);
    }
    return NULL;
}

/* Filters are accepted and ignored: every well-formed line in the FIFO is reported, whatever its
   subsystem. */
int udev_monitor_filter_add_match_subsystem_devtype(
    struct udev_monitor *monitor, const char *subsystem, const char *devtype)
{
    (void)subsystem, (void)devtype;
    return monitor ? 0 : -EINVAL;
}

int udev_monitor_filter_update(struct udev_monitor *monitor)
{
    return monitor ? 0 : -EINVAL;
}

int udev_monitor_enable_receiving(struct udev_monitor *monitor)
{
    return monitor ? 0 : -EINVAL;
}

/* The size is ignored; the only buffer is the fixed pending array. */
int udev_monitor_set_receive_buffer_size(struct udev_monitor *monitor, int size)
{
    (void)size;
    return monitor ? 0 : -EINVAL;
}

/* The caller polls this descriptor, which is readable whenever the FIFO holds bytes. */
int udev_monitor_get_fd(struct udev_monitor *monitor)
{
    return monitor ? monitor->fd : -EINVAL;
}

/* Returns one device for each complete line. Lines already buffered are parsed before anything
   more is read, and the bytes of a partial line stay in pending for the next call. */
struct udev_device *udev_monitor_receive_device(struct udev_monitor *monitor)
{
    if (!monitor)
        return NULL;
    for (;;) {
        char *end = memchr(monitor->pending, '\n', monitor->used);
        if (end) {
            *end = '\0';
            char action[FIELD], subsystem[FIELD], devtype[FIELD], devnode[FIELD];
            const int fields = sscanf(
                monitor->pending, "%255s %255s %255s %255s", action, subsystem, devtype, devnode);
            /* taken includes the newline. For example, with used at 30 and the newline at index
               19, taken is 20, the 10 remaining bytes move to the front, and used becomes 10. */
            const size_t taken = (size_t)(end - monitor->pending) + 1;
            memmove(monitor->pending, end + 1, monitor->used - taken);
            monitor->used -= taken;
            /* A line with fewer than four words has already been consumed, so it is skipped
               silently. */
            if (fields != 4)
                continue;
            struct udev_device *device = new_device(monitor->udev);
            if (!device)
                return NULL;
            copy_field(device->action, action, sizeof device->action);
            copy_field(device->subsystem, subsystem, sizeof device->subsystem);
            copy_field(device->devtype, devtype, sizeof device->devtype);
            copy_field(device->devnode, devnode, sizeof device->devnode);
            /* sysname is the last path component of devnode, so "/tmp/x/dev/ttyACM0" gives
               "ttyACM0"; a "-" devnode leaves both fields empty. */
            const char *slash = strrchr(device->devnode, '/');
            snprintf(
                device->sysname, sizeof device->sysname, "%s", slash ? slash + 1 : device->devnode);
            return device;
        }
        if (monitor->used == sizeof monitor->pending)
            monitor->used = 0; /* a line too long for the buffer is dropped */
        const ssize_t n = read(
            monitor->fd, monitor->pending + monitor->used, sizeof monitor->pending - monitor->used);
        /* On the non-blocking descriptor an empty FIFO fails the read. A zero return is also
           reported as EAGAIN, so the caller sees "no event now" in either case. */
        if (n <= 0) {
            errno = EAGAIN;
            return NULL;
        }
        monitor->used += (size_t)n;
    }
}
