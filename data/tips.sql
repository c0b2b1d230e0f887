-- Tips of the day shown by "Aviso del dia..." in a new installation.
-- A text never holds a semicolon: the loader splits statements there.
INSERT INTO FMTIPS (title, aviso, link, ISPRG) VALUES ('#1',
  'Puede filtrar la cartera por provincia, población, tipo, operación y precio desde el panel Filtro. Marque "Activar filtro" para aplicarlo y desmárquelo para ver de nuevo todos los inmuebles.',
  'Menú Ver > Filtro', 0);
INSERT INTO FMTIPS (title, aviso, link, ISPRG) VALUES ('#1',
  'Un doble clic sobre un inmueble de la rejilla abre su ficha. Pulse en la cabecera de una columna para ordenar la cartera por ella.',
  'Menú Archivo > Modificar inmueble', 0);
INSERT INTO FMTIPS (title, aviso, link, ISPRG) VALUES ('#2',
  'Haga una copia de seguridad con frecuencia. El programa puede hacerla por sí solo cada cierto número de arranques si activa la copia automática en las preferencias.',
  'Menú Herramientas > Hacer copia de seguridad ¡ahora!', 1);
INSERT INTO FMTIPS (title, aviso, link, ISPRG) VALUES ('#1',
  'Los mensajes recibidos sobre un inmueble y sus gastos se guardan en su propia ficha, en las pestañas Mensajes y Gastos.',
  'Ficha del inmueble', 0);
INSERT INTO FMTIPS (title, aviso, link, ISPRG) VALUES ('#1',
  'Con la calculadora de cuotas obtendrá la cuota mensual de una hipoteca y los gastos de compraventa e hipoteca de un inmueble.',
  'Menú Herramientas > Cálculo de cuota', 0);
INSERT INTO FMTIPS (title, aviso, link, ISPRG) VALUES ('#1',
  'Anote lo que busca cada cliente como una demanda: la tendrá a mano cuando entre un inmueble que le encaje.',
  'Menú Archivo > Demandas / Avisadores', 0);
INSERT INTO FMTIPS (title, aviso, link, ISPRG) VALUES ('#1',
  'Puede abrir sus programas de uso diario (navegador, procesador de textos, calculadora...) desde el menú Complementos. La instalación automática busca los más comunes.',
  'Menú Complementos > Configurar programas', 0);
INSERT INTO FMTIPS (title, aviso, link, ISPRG) VALUES ('#2',
  'Proteja el programa con una clave de acceso desde las preferencias si otras personas usan este ordenador.',
  'Menú Options > Preferencias', 1);
INSERT INTO FMTIPS (title, aviso, link, ISPRG) VALUES ('#1',
  'Los listados de cartera, de inmuebles por provincia y de demandas se pueden ver en pantalla antes de imprimirlos.',
  'Menú Archivo > Listados', 0);
