<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>JobFollower</name>
    <message numerus="yes">
        <source>Waiting in the print queue: %n job(s) ahead</source>
        <translation>
            <numerusform>Waiting in the print queue: %n job ahead</numerusform>
            <numerusform>Waiting in the print queue: %n jobs ahead</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TJournalTexts</name>
    <message numerus="yes">
        <source>%n impressão aguardando registro no serviço</source>
        <translation>
            <numerusform>%n impressão aguardando registro no serviço</numerusform>
            <numerusform>%n impressões aguardando registro no serviço</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n impressão aguardando novo login para registro no serviço</source>
        <translation>
            <numerusform>%n impressão aguardando novo login para registro no serviço</numerusform>
            <numerusform>%n impressões aguardando novo login para registro no serviço</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n impressão recusada pelo serviço</source>
        <translation>
            <numerusform>%n impressão recusada pelo serviço</numerusform>
            <numerusform>%n impressões recusadas pelo serviço</numerusform>
        </translation>
    </message>
</context>
</TS>
