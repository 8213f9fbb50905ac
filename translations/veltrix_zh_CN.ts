<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AtomicFile</name>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 失败：%2</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>它是一个符号链接</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>它不是普通文件</translation>
    </message>
</context>
<context>
    <name>AutoPresets</name>
    <message>
        <source>The automatic presets in %1 could not be used: %2. Automatic presets are off.</source>
        <translation>%1 中的自动预设无法使用：%2。自动预设已关闭。</translation>
    </message>
    <message>
        <source>The automatic presets in %1 could not be used: %2. The file was kept as %3; automatic presets are off.</source>
        <translation>%1 中的自动预设无法使用：%2。该文件已保留为 %3；自动预设已关闭。</translation>
    </message>
    <message>
        <source>This desktop does not let programs see which window is in front; use the rule &quot;while running&quot; instead.</source>
        <translation>此桌面不允许程序查看哪个窗口在前台；请改用“运行时”规则。</translation>
    </message>
    <message>
        <source>There is no rule %1; the rules are numbered 1 to %2.</source>
        <translation>没有规则 %1；规则编号为 1 到 %2。</translation>
    </message>
    <message>
        <source>A rule can only move between positions 1 and %1.</source>
        <translation>规则只能在位置 1 到 %1 之间移动。</translation>
    </message>
    <message>
        <source>The automatic presets could not be saved: %1. They work until the program ends.</source>
        <translation>自动预设无法保存：%1。它们在程序结束前仍然有效。</translation>
    </message>
    <message>
        <source>The settings from before could not be put back: %1</source>
        <translation>无法恢复之前的设置：%1</translation>
    </message>
    <message>
        <source>Preset &quot;%1&quot; for %2 could not be used: %3</source>
        <translation>无法为 %2 使用预设“%1”：%3</translation>
    </message>
    <message>
        <source>There is no rule %1; there are no rules yet.</source>
        <translation>没有规则 %1；目前还没有任何规则。</translation>
    </message>
</context>
<context>
    <name>AutoPresetsDialog</name>
    <message>
        <source>Automatic presets</source>
        <translation>自动预设</translation>
    </message>
    <message>
        <source>&amp;Change presets automatically</source>
        <translation>自动切换预设(&amp;C)</translation>
    </message>
    <message>
        <source>First match wins: the rules are tried from the top, and the first one that holds puts its preset in use. When none holds any more, the settings from before come back.</source>
        <translation>首个匹配优先：规则从上到下依次检查，第一条成立的规则会启用它的预设。当没有规则成立时，之前的设置会恢复。</translation>
    </message>
    <message>
        <source>On</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>When</source>
        <translation>条件</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>程序</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>预设</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Move &amp;up</source>
        <translation>上移(&amp;U)</translation>
    </message>
    <message>
        <source>Move &amp;down</source>
        <translation>下移(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>删除(&amp;R)</translation>
    </message>
    <message>
        <source>New rule</source>
        <translation>新规则</translation>
    </message>
    <message>
        <source>&amp;When:</source>
        <translation>条件(&amp;W)：</translation>
    </message>
    <message>
        <source>&amp;Program:</source>
        <translation>程序(&amp;P)：</translation>
    </message>
    <message>
        <source>Pre&amp;set:</source>
        <translation>预设(&amp;S)：</translation>
    </message>
    <message>
        <source>&amp;Add rule</source>
        <translation>添加规则(&amp;A)</translation>
    </message>
    <message>
        <source>This desktop does not let programs see which window is in front, so only rules for running programs and GameMode are offered.</source>
        <translation>此桌面不允许程序查看哪个窗口在前台，因此只提供针对运行中程序和 GameMode 的规则。</translation>
    </message>
    <message>
        <source>Show a &amp;notification when a rule changes the preset</source>
        <translation>规则切换预设时显示通知(&amp;N)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>While running</source>
        <translation>运行时</translation>
    </message>
    <message>
        <source>While in front</source>
        <translation>位于前台时</translation>
    </message>
    <message>
        <source>While GameMode is active</source>
        <translation>GameMode 启用时</translation>
    </message>
    <message>
        <source>Rules, first match wins</source>
        <translation>规则，首个匹配优先</translation>
    </message>
    <message>
        <source>Program file name</source>
        <translation>程序文件名</translation>
    </message>
    <message>
        <source>A running program, or the file name of one, such as Shooter.exe</source>
        <translation>正在运行的程序，或程序的文件名，例如 Shooter.exe</translation>
    </message>
    <message>
        <source>Preset to use</source>
        <translation>要使用的预设</translation>
    </message>
    <message>
        <source>When the rule holds</source>
        <translation>规则成立的条件</translation>
    </message>
    <message>
        <source>Move the selected rule up</source>
        <translation>上移所选规则</translation>
    </message>
    <message>
        <source>Move the selected rule down</source>
        <translation>下移所选规则</translation>
    </message>
    <message>
        <source>Remove the selected rule</source>
        <translation>删除所选规则</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>消息</translation>
    </message>
    <message>
        <source>on</source>
        <translation>开</translation>
    </message>
    <message>
        <source>off</source>
        <translation>关</translation>
    </message>
    <message>
        <source>Broken: no saved preset of this name</source>
        <translation>无效：没有已保存的同名预设</translation>
    </message>
    <message>
        <source>In use (first match)</source>
        <translation>使用中（首个匹配）</translation>
    </message>
</context>
<context>
    <name>AutoRules</name>
    <message>
        <source>Type the program&apos;s file name; it must not be empty.</source>
        <translation>请输入程序的文件名；不能为空。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a path. Type only the program&apos;s file name, the part after the last / or \ (for example Shooter.exe).</source>
        <translation>“%1”是一个路径。请只输入程序的文件名，即最后一个 / 或 \ 之后的部分（例如 Shooter.exe）。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; begins or ends with a space; a program&apos;s file name rarely does. Remove the spaces.</source>
        <translation>“%1”以空格开头或结尾；程序的文件名很少如此。请删除这些空格。</translation>
    </message>
    <message>
        <source>There is no preset &quot;%1&quot;. The presets are: %2.</source>
        <translation>没有预设“%1”。现有预设为：%2。</translation>
    </message>
    <message>
        <source>it is not a rules file (%1)</source>
        <translation>它不是规则文件（%1）</translation>
    </message>
    <message>
        <source>it is not a rules file of this version</source>
        <translation>它不是此版本的规则文件</translation>
    </message>
    <message>
        <source>rule %1 is not valid</source>
        <translation>规则 %1 无效</translation>
    </message>
</context>
<context>
    <name>Autostart</name>
    <message>
        <source>Could not remove %1: %2</source>
        <translation>无法删除 %1：%2</translation>
    </message>
    <message>
        <source>The program&apos;s path %1 cannot be started from a login entry.</source>
        <translation>程序路径 %1 无法用于登录时启动。</translation>
    </message>
    <message>
        <source>Could not create the folder %1.</source>
        <translation>无法创建文件夹 %1。</translation>
    </message>
    <message>
        <source>Could not write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
</context>
<context>
    <name>BoundedFile</name>
    <message>
        <source>a folder</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>a named pipe (FIFO)</source>
        <translation>命名管道（FIFO）</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>设备文件</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>套接字</translation>
    </message>
    <message>
        <source>a symbolic link</source>
        <translation>符号链接</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>不是普通文件</translation>
    </message>
    <message>
        <source>it does not exist</source>
        <translation>它不存在</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>它是一个符号链接</translation>
    </message>
    <message>
        <source>it is %1</source>
        <translation>它是%1</translation>
    </message>
    <message>
        <source>it is larger than %1</source>
        <translation>它大于 %1</translation>
    </message>
</context>
<context>
    <name>CustomComboBox</name>
    <message>
        <source>Choose the filter type</source>
        <translation>选择滤波器类型</translation>
    </message>
    <message>
        <source>Filter types</source>
        <translation>滤波器类型</translation>
    </message>
</context>
<context>
    <name>CustomMenu</name>
    <message>
        <source>Presets</source>
        <translation>预设</translation>
    </message>
    <message>
        <source>Preset name</source>
        <translation>预设名称</translation>
    </message>
    <message>
        <source>Choose a preset (F2 renames it)</source>
        <translation>选择预设（按 F2 重命名）</translation>
    </message>
</context>
<context>
    <name>CustomSpinBox</name>
    <message>
        <source>Up</source>
        <translation>增大</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>减小</translation>
    </message>
</context>
<context>
    <name>EchoDialog</name>
    <message>
        <source>Echo Setting</source>
        <translation>回声设置</translation>
    </message>
    <message>
        <source>Echo settings</source>
        <translation>回声设置</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Echo loop ratio</source>
        <translation>回声回路比</translation>
    </message>
    <message>
        <source>Echo delay</source>
        <translation>回声延迟</translation>
    </message>
</context>
<context>
    <name>EqBandFrame</name>
    <message>
        <source>Frame</source>
        <translation>面板</translation>
    </message>
    <message>
        <source>Band %1</source>
        <translation>频段 %1</translation>
    </message>
    <message>
        <source>Band %1 on/off</source>
        <translation>频段 %1 开关</translation>
    </message>
    <message>
        <source>Band %1 filter type</source>
        <translation>频段 %1 滤波器类型</translation>
    </message>
    <message>
        <source>Band %1 gain in dB</source>
        <translation>频段 %1 增益（dB）</translation>
    </message>
    <message>
        <source>Band %1 frequency in Hz</source>
        <translation>频段 %1 频率（Hz）</translation>
    </message>
    <message>
        <source>Band %1 Q</source>
        <translation>频段 %1 Q 值</translation>
    </message>
</context>
<context>
    <name>EqFit</name>
    <message>
        <source>gain %1 dB is beyond ±12 dB</source>
        <translation>增益 %1 dB 超出 ±12 dB</translation>
    </message>
    <message>
        <source>Q %1 is above 5, where HP and LP bands draw flat</source>
        <translation>Q %1 大于 5，HP 和 LP 频段在此不起作用</translation>
    </message>
    <message>
        <source>Q %1 is above 12</source>
        <translation>Q %1 大于 12</translation>
    </message>
    <message>
        <source>Q %1 is below 0.2, where bands draw flat</source>
        <translation>Q %1 小于 0.2，频段在此不起作用</translation>
    </message>
    <message>
        <source>no band offers %1</source>
        <translation>没有频段提供 %1</translation>
    </message>
    <message>
        <source>%1 bands reach only %2 to %3 Hz</source>
        <translation>%1 频段仅覆盖 %2 至 %3 Hz</translation>
    </message>
    <message>
        <source>its band already holds another filter</source>
        <translation>其频段已被另一个滤波器占用</translation>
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
    <name>EqProfile</name>
    <message>
        <source>&quot;%1&quot; is not a number</source>
        <translation>“%1”不是数字</translation>
    </message>
    <message>
        <source>frequency %1 Hz is outside 10 Hz to 24 kHz</source>
        <translation>频率 %1 Hz 超出 10 Hz 至 24 kHz 的范围</translation>
    </message>
    <message>
        <source>expected ON or OFF</source>
        <translation>应为 ON 或 OFF</translation>
    </message>
    <message>
        <source>filter type %1 is not supported</source>
        <translation>不支持滤波器类型 %1</translation>
    </message>
    <message>
        <source>expected &quot;BW Oct&quot; and a number</source>
        <translation>应为“BW Oct”加一个数字</translation>
    </message>
    <message>
        <source>unexpected &quot;%1&quot;</source>
        <translation>多余的“%1”</translation>
    </message>
    <message>
        <source>no &quot;Fc&quot;</source>
        <translation>缺少“Fc”</translation>
    </message>
    <message>
        <source>no &quot;Gain&quot;</source>
        <translation>缺少“Gain”</translation>
    </message>
    <message>
        <source>gain %1 dB is beyond ±100 dB</source>
        <translation>增益 %1 dB 超出 ±100 dB</translation>
    </message>
    <message>
        <source>no &quot;Q&quot;</source>
        <translation>缺少“Q”</translation>
    </message>
    <message>
        <source>slope %1 dB is too steep for a shelf</source>
        <translation>斜率 %1 dB 对搁架滤波器过陡</translation>
    </message>
    <message>
        <source>Q must be above 0</source>
        <translation>Q 必须大于 0</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>the file is larger than 1 MiB</source>
        <translation>文件大于 1 MiB</translation>
    </message>
    <message>
        <source>comment</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>not a filter line</source>
        <translation>不是滤波器行</translation>
    </message>
    <message>
        <source>no filter line</source>
        <translation>没有滤波器行</translation>
    </message>
    <message>
        <source>no usable line</source>
        <translation>没有可用的行</translation>
    </message>
    <message>
        <source>no &quot;frequency&quot; column</source>
        <translation>缺少“frequency”列</translation>
    </message>
    <message>
        <source>expected an &quot;equalization&quot; column, &quot;raw&quot; and &quot;target&quot;, or one column beside &quot;frequency&quot;</source>
        <translation>应有“equalization”列、“raw”和“target”列，或“frequency”旁的一列</translation>
    </message>
    <message>
        <source>frequency %1 Hz is not above the line before</source>
        <translation>频率 %1 Hz 不高于上一行</translation>
    </message>
</context>
<context>
    <name>Equalizer</name>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Import…</source>
        <translation>导入…</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>导出…</translation>
    </message>
    <message>
        <source>Import equalizer profile</source>
        <translation>导入均衡器配置</translation>
    </message>
    <message>
        <source>Equalizer profiles (*.txt *.csv);;All files (*)</source>
        <translation>均衡器配置 (*.txt *.csv);;所有文件 (*)</translation>
    </message>
    <message>
        <source>Export equalizer profile</source>
        <translation>导出均衡器配置</translation>
    </message>
    <message>
        <source>Parametric text (*.txt)</source>
        <translation>参数文本 (*.txt)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Not imported: %1</source>
        <translation>未导入：%1</translation>
    </message>
    <message>
        <source>Fitting the bands to %1…</source>
        <translation>正在将频段拟合到 %1…</translation>
    </message>
    <message>
        <source>Fit: RMS %1 dB, max %2 dB (20 Hz–16 kHz)</source>
        <translation>拟合：均方根误差 %1 dB，最大 %2 dB（20 Hz–16 kHz）</translation>
    </message>
    <message>
        <source>; %1 dB above 0 dB: lower the volume by as much</source>
        <translation>；高出 0 dB 达 %1 dB：请将音量降低同样幅度</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>line %1 skipped: %2</source>
        <translation>第 %1 行已跳过：%2</translation>
    </message>
    <message>
        <source>; not as they stood: %1</source>
        <translation>；无法原样采用的滤波器：%1 个</translation>
    </message>
    <message>
        <source>Lower the headphone volume by %1 dB</source>
        <translation>将耳机音量降低 %1 dB</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>已导出到 %1</translation>
    </message>
    <message>
        <source>Not exported: %1</source>
        <translation>未导出：%1</translation>
    </message>
    <message>
        <source>Parametric EQ</source>
        <translation>参数均衡器</translation>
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
    <name>MainFrame</name>
    <message>
        <source>Microphone on/off</source>
        <translation>麦克风开关</translation>
    </message>
    <message>
        <source>Microphone level</source>
        <translation>麦克风音量</translation>
    </message>
    <message>
        <source>Sidetone: hear your own voice in the headphones</source>
        <translation>侧音：在耳机中听到自己的声音</translation>
    </message>
    <message>
        <source>Sidetone</source>
        <translation>侧音</translation>
    </message>
    <message>
        <source>Headphones on/off</source>
        <translation>耳机开关</translation>
    </message>
    <message>
        <source>Headphone volume</source>
        <translation>耳机音量</translation>
    </message>
    <message>
        <source>Open the equalizer</source>
        <translation>打开均衡器</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>均衡器</translation>
    </message>
    <message>
        <source>Dim the headphones</source>
        <translation>降低耳机音量</translation>
    </message>
    <message>
        <source>Dim</source>
        <translation>降低音量</translation>
    </message>
    <message>
        <source>Voice on/off</source>
        <translation>人声开关</translation>
    </message>
    <message>
        <source>Voice ratio</source>
        <translation>人声比例</translation>
    </message>
    <message>
        <source>3D stereo on/off</source>
        <translation>3D 立体声开关</translation>
    </message>
    <message>
        <source>3D stereo strength</source>
        <translation>3D 立体声强度</translation>
    </message>
</context>
<context>
    <name>MainFrameK7</name>
    <message>
        <source>Microphone on/off</source>
        <translation>麦克风开关</translation>
    </message>
    <message>
        <source>Microphone level</source>
        <translation>麦克风音量</translation>
    </message>
    <message>
        <source>Sidetone: hear your own voice in the headphones</source>
        <translation>侧音：在耳机中听到自己的声音</translation>
    </message>
    <message>
        <source>Sidetone</source>
        <translation>侧音</translation>
    </message>
    <message>
        <source>Headphones on/off</source>
        <translation>耳机开关</translation>
    </message>
    <message>
        <source>Headphone volume</source>
        <translation>耳机音量</translation>
    </message>
    <message>
        <source>Open the equalizer</source>
        <translation>打开均衡器</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>均衡器</translation>
    </message>
    <message>
        <source>Dim the headphones</source>
        <translation>降低耳机音量</translation>
    </message>
    <message>
        <source>Dim</source>
        <translation>降低音量</translation>
    </message>
    <message>
        <source>Voice on/off</source>
        <translation>人声开关</translation>
    </message>
    <message>
        <source>Voice ratio</source>
        <translation>人声比例</translation>
    </message>
    <message>
        <source>3D stereo on/off</source>
        <translation>3D 立体声开关</translation>
    </message>
    <message>
        <source>3D stereo strength</source>
        <translation>3D 立体声强度</translation>
    </message>
</context>
<context>
    <name>MainFrameK8</name>
    <message>
        <source>Open the equalizer</source>
        <translation>打开均衡器</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>均衡器</translation>
    </message>
    <message>
        <source>Echo settings</source>
        <translation>回声设置</translation>
    </message>
    <message>
        <source>Microphone on/off</source>
        <translation>麦克风开关</translation>
    </message>
    <message>
        <source>Microphone level</source>
        <translation>麦克风音量</translation>
    </message>
    <message>
        <source>Echo on/off</source>
        <translation>回声开关</translation>
    </message>
    <message>
        <source>Echo level</source>
        <translation>回声强度</translation>
    </message>
    <message>
        <source>Voice on/off</source>
        <translation>人声开关</translation>
    </message>
    <message>
        <source>Voice ratio</source>
        <translation>人声比例</translation>
    </message>
    <message>
        <source>Default settings</source>
        <translation>默认设置</translation>
    </message>
    <message>
        <source>     Are you sure you want to <byte value="xd"/>
 overwrite the default settings?</source>
        <translation>确定要用当前设置覆盖默认设置吗？</translation>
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
    <message>
        <source>The adapter is plugged in, but this program cannot open it. If another program is using the adapter, close that program. Otherwise install this program&apos;s udev rule (70-veltrix-gaming-audio.rules, see the README), then unplug the adapter and plug it in again.</source>
        <translation>适配器已插入，无法打开。请关闭占用它的程序；没有程序占用它时，请安装 udev 文件 70-veltrix-gaming-audio.rules（README），安装后重新插拔适配器。</translation>
    </message>
    <message>
        <source>Update the adapter&apos;s firmware</source>
        <translation>更新适配器的固件</translation>
    </message>
    <message>
        <source>Firmware update</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>No adapter connected.
Plug in the adapter; its controls appear here.</source>
        <translation>未连接适配器。
请插入适配器，它的控件将显示在这里。</translation>
    </message>
    <message>
        <source>This adapter has no controls here; its firmware can still be updated.</source>
        <translation>本程序没有此适配器的控件，但仍可更新它的固件。</translation>
    </message>
    <message>
        <source>Preset &quot;%1&quot; for %2</source>
        <translation>为 %2 使用预设“%1”</translation>
    </message>
    <message>
        <source>Your own changes are kept</source>
        <translation>已保留您自己的更改</translation>
    </message>
    <message>
        <source>Back to preset &quot;%1&quot;</source>
        <translation>已恢复预设“%1”</translation>
    </message>
    <message>
        <source>Automatic presets</source>
        <translation>自动预设</translation>
    </message>
    <message>
        <source>Automatic presets…</source>
        <translation>自动预设…</translation>
    </message>
    <message>
        <source>Automatic presets: the adapter follows the game</source>
        <translation>自动预设：适配器跟随游戏切换</translation>
    </message>
    <message>
        <source>Launch %1</source>
        <translation>打开 %1</translation>
    </message>
    <message>
        <source>Are you sure you want to quit?</source>
        <translation>确定要退出吗？</translation>
    </message>
</context>
<context>
    <name>PresetFrame</name>
    <message>
        <source>Frame</source>
        <translation>面板</translation>
    </message>
    <message>
        <source>Equalizer preset for games</source>
        <translation>游戏均衡器预设</translation>
    </message>
    <message>
        <source>Gaming</source>
        <translation>游戏</translation>
    </message>
    <message>
        <source>Equalizer preset for films</source>
        <translation>电影均衡器预设</translation>
    </message>
    <message>
        <source>Movie</source>
        <translation>电影</translation>
    </message>
    <message>
        <source>Equalizer preset for music</source>
        <translation>音乐均衡器预设</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>音乐</translation>
    </message>
    <message>
        <source>All bands flat</source>
        <translation>所有频段平直</translation>
    </message>
    <message>
        <source>Flat</source>
        <translation>平直</translation>
    </message>
    <message>
        <source>Keep these bands as your own</source>
        <translation>保存这些频段为自定义设置</translation>
    </message>
    <message>
        <source>Save bands</source>
        <translation>保存频段</translation>
    </message>
    <message>
        <source>Bring back the bands you kept</source>
        <translation>恢复保存的频段</translation>
    </message>
    <message>
        <source>Recall bands</source>
        <translation>恢复频段</translation>
    </message>
</context>
<context>
    <name>QuitDialog</name>
    <message>
        <source>Please confirm</source>
        <translation>请确认</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>Your settings could not be saved: %1. The settings file on disk was left as it was.</source>
        <translation>无法保存您的设置：%1。磁盘上的设置文件保持不变。</translation>
    </message>
    <message>
        <source>The saved settings in %1 could not be used: %2. The program starts with fresh settings; the old file is kept beside it as %1.bad.</source>
        <translation>无法使用 %1 中保存的设置：%2。程序以全新设置启动；旧文件保留在旁边，名为 %1.bad。</translation>
    </message>
</context>
<context>
    <name>SliderUnit</name>
    <message>
        <source>%1 dB</source>
        <translation>%1 dB</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 毫秒</translation>
    </message>
</context>
<context>
    <name>SystemFrame</name>
    <message>
        <source>Apply the chosen preset</source>
        <translation>应用所选预设</translation>
    </message>
    <message>
        <source>Use preset</source>
        <translation>使用预设</translation>
    </message>
    <message>
        <source>Save the current settings in the chosen preset</source>
        <translation>将当前设置保存到所选预设</translation>
    </message>
    <message>
        <source>Save preset</source>
        <translation>保存预设</translation>
    </message>
    <message>
        <source>Undo the last preset applied</source>
        <translation>撤销上次应用的预设</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Keep the current settings as the adapter&apos;s defaults</source>
        <translation>将当前设置保存为适配器的默认设置</translation>
    </message>
    <message>
        <source>Store as defaults</source>
        <translation>保存为默认设置</translation>
    </message>
    <message>
        <source>The name &quot;%1&quot; is already used by a preset kept in the settings file. Choose another name.</source>
        <translation>名称“%1”已被设置文件中保存的某个预设使用。请选择其他名称。</translation>
    </message>
</context>
<context>
    <name>TrayActions</name>
    <message>
        <source>Mute microphone</source>
        <translation>麦克风静音</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>登录时启动</translation>
    </message>
    <message>
        <source>The microphone could not be muted or unmuted: %1</source>
        <translation>无法切换麦克风静音：%1</translation>
    </message>
    <message>
        <source>The preset %1 could not be loaded: %2</source>
        <translation>无法载入预设 %1：%2</translation>
    </message>
    <message>
        <source>no adapter is connected</source>
        <translation>未连接适配器</translation>
    </message>
    <message>
        <source>the adapter refused the change</source>
        <translation>适配器未接受此更改</translation>
    </message>
    <message>
        <source>the adapter did not answer</source>
        <translation>适配器没有响应</translation>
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
<context>
    <name>XmlDocument</name>
    <message>
        <source>it is not well-formed XML (line %1: %2)</source>
        <translation>它不是格式正确的 XML（第 %1 行：%2）</translation>
    </message>
    <message>
        <source>it holds no settings of this program</source>
        <translation>它不包含本程序的设置</translation>
    </message>
    <message>
        <source>the settings in memory do not form a valid file</source>
        <translation>内存中的设置无法构成有效文件</translation>
    </message>
    <message>
        <source>the unusable file could not be kept aside</source>
        <translation>无法将不可用的文件另存</translation>
    </message>
</context>
</TS>
