<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>EchoDialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Echo Setting</source>
        <translation>回声设置</translation>
    </message>
</context>
<context>
    <name>EqBandFrame</name>
    <message>
        <source>Frame</source>
        <translation>面板</translation>
    </message>
</context>
<context>
    <name>EqParaFrame</name>
    <message>
        <source>Frame</source>
        <translation>面板</translation>
    </message>
</context>
<context>
    <name>EqParaFrameK8</name>
    <message>
        <source>Frame</source>
        <translation>面板</translation>
    </message>
</context>
<context>
    <name>Equalizer</name>
    <message>
        <source>Form</source>
        <translation>窗口</translation>
    </message>
</context>
<context>
    <name>FirmwareStatus</name>
    <message>
        <source>Open a firmware file first.</source>
        <translation>请先打开固件文件。</translation>
    </message>
    <message>
        <source>The encrypted file holds no firmware, so nothing was loaded. Open another file.</source>
        <translation>加密文件中没有固件数据，未加载。请打开其他文件。</translation>
    </message>
    <message>
        <source>Update failed: the adapter did not take the request. Check that it is connected, then try again.</source>
        <translation>升级失败：适配器未接受请求。请检查连接后重试。</translation>
    </message>
    <message>
        <source>Update failed: the boot loader&apos;s serial port cannot be opened. Close any program using it, then try again.</source>
        <translation>升级失败：无法打开引导程序的串口。请关闭占用它的程序后重试。</translation>
    </message>
    <message>
        <source>Update failed: the boot loader&apos;s serial port did not appear. Replug the adapter, then try again.</source>
        <translation>升级失败：未找到引导程序的串口。请重新插拔适配器后重试。</translation>
    </message>
    <message>
        <source>Update failed: the boot loader stopped answering. Replug the adapter, then try again.</source>
        <translation>升级失败：引导程序停止响应。请重新插拔适配器后重试。</translation>
    </message>
    <message>
        <source>Starting the update...</source>
        <translation>开始升级……</translation>
    </message>
    <message>
        <source>Restarting the adapter into its boot loader...</source>
        <translation>正在让适配器进入引导程序……</translation>
    </message>
    <message>
        <source>Boot loader found after %1 s. Do not unplug the adapter.</source>
        <translation>%1 秒后找到引导程序。请勿拔出适配器。</translation>
    </message>
    <message>
        <source>Sending block %1... Do not unplug the adapter.</source>
        <translation>正在发送第 %1 包……请勿拔出适配器。</translation>
    </message>
    <message>
        <source>The update took %1 s.</source>
        <translation>升级共用时 %1 秒。</translation>
    </message>
    <message>
        <source>Firmware updated successfully.</source>
        <translation>固件升级成功。</translation>
    </message>
    <message>
        <source>Encrypted firmware file opened.</source>
        <translation>已打开加密固件文件。</translation>
    </message>
    <message>
        <source>Plain firmware file read.</source>
        <translation>已读取原始固件文件。</translation>
    </message>
    <message>
        <source>Firmware of %1 bytes, %2 blocks.</source>
        <translation>固件大小 %1 字节，共 %2 包。</translation>
    </message>
    <message>
        <source>Firmware for chip type &quot;%1&quot; loaded. Press update to install it.</source>
        <translation>已加载芯片类型“%1”的固件。按“升级”开始安装。</translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation>正在读取 %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Veltrix Gaming Audio</source>
        <translation>Veltrix Gaming Audio</translation>
    </message>
    <message>
        <source>Switch the language to %1</source>
        <translation>将语言切换为%1</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>An update is running; quitting now leaves the adapter in its boot loader. Quit anyway?</source>
        <translation>固件正在升级；现在退出，适配器将停留在引导程序中。仍要退出吗？</translation>
    </message>
</context>
<context>
    <name>PresetFrame</name>
    <message>
        <source>Frame</source>
        <translation>面板</translation>
    </message>
</context>
<context>
    <name>QuitDialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Firmware update</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <source>Open a firmware file</source>
        <translation>打开固件文件</translation>
    </message>
    <message>
        <source>Open firmware file</source>
        <translation>打开固件文件</translation>
    </message>
    <message>
        <source>Install the loaded firmware on the adapter</source>
        <translation>将已加载的固件安装到适配器</translation>
    </message>
    <message>
        <source>Update firmware</source>
        <translation>升级固件</translation>
    </message>
    <message>
        <source>Close (an update under way goes on)</source>
        <translation>关闭（正在进行的升级会继续）</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>The serial port driver&apos;s installer could not be started.</source>
        <translation>无法启动串口驱动安装程序。</translation>
    </message>
    <message>
        <source>The serial port driver was not installed (the installer ended with code %1).</source>
        <translation>串口驱动未安装（安装程序退出代码 %1）。</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>Bin File(*.bin)</source>
        <translation>Bin 文件 (*.bin)</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>Install %1 (%2 bytes, chip type %3)? Do not unplug the adapter until the update has finished.</source>
        <translation>安装 %1（%2 字节，芯片类型 %3）？升级完成前请勿拔出适配器。</translation>
    </message>
</context>
</TS>
