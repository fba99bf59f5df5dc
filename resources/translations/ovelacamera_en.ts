<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AboutOvelaCamera</name>
    <message>
        <source>AboutOvelaCamera</source>
        <translation>About Vantiro</translation>
    </message>
    <message>
        <source>Vantiro虚拟视频 1.1版（April 16 2020）</source>
        <translation>Vantiro Virtual Camera 1.1 (April 16 2020)</translation>
    </message>
    <message>
        <source>%1 出品</source>
        <translation>Made by %1</translation>
    </message>
    <message>
        <source>标记码：</source>
        <translation>Device ID:</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>欢迎加入%1用户交流群</source>
        <translation>Join the %1 users' group</translation>
    </message>
    <message>
        <source>官网地址：</source>
        <translation>Website:</translation>
    </message>
</context>
<context>
    <name>OvelaCameraApp</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>图片资源文件加载失败！</source>
        <translation>The picture resource file could not be loaded!</translation>
    </message>
</context>
<context>
    <name>OvelaCameraClass</name>
    <message>
        <source>OvelaCamera</source>
        <translation>Vantiro Virtual Camera</translation>
    </message>
</context>
</TS>
